#include "app/shopappearancewindow.h"

#include "app/receiptsettingswindow.h"
#include "app/mainwindow.h"
#include "platform/formwidgets.h"
#include "platform/inifile.h"
#include "platform/msgbox.h"
#include "platform/textutil.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString ToolColourDefault = QStringLiteral("10485760");
const QString CentreColourDefault = QStringLiteral("16711680");

QToolButton *speedButton(QWidget *parent, const char *name)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QStringLiteral("..."));
    return b;
}

std::optional<QColor> askForColour(QWidget *parent, const QColor &initial)
{
    const QColor c = QColorDialog::getColor(initial, parent);
    if (!c.isValid())
        return std::nullopt;
    return c;
}
}  // namespace

ShopAppearanceWindow::ShopAppearanceWindow(QWidget *parent)
    : QDialog(parent), pictureDialog(ShopSettings::askForPicture), colourDialog(askForColour)
{
    setObjectName(QStringLiteral("beijing"));
    setWindowTitle(QStringLiteral("修改店铺名称、背景图片、滚动字幕"));
    setModal(true);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, *colourFromSetting(QStringLiteral("10930928")));
    setPalette(p);

    Edit5 = Form::edit(this, QStringLiteral("Edit5"));
    Edit1 = Form::edit(this, QStringLiteral("Edit1"));
    Edit2 = Form::edit(this, QStringLiteral("Edit2"));
    Edit3 = Form::edit(this, QStringLiteral("Edit3"));
    Edit4 = Form::edit(this, QStringLiteral("Edit4"));
    SpeedButton1 = speedButton(this, "SpeedButton1");
    SpeedButton2 = speedButton(this, "SpeedButton2");
    SpeedButton3 = speedButton(this, "SpeedButton3");
    RadioGroup1 = ShopSettings::choiceGroup(this, QStringLiteral("RadioGroup1"), QStringLiteral("是否显示图片中部文字"),
                                            {QStringLiteral("显示"), QStringLiteral("不显示")}, 2);
    BitBtn1 = Form::button(this, QStringLiteral("BitBtn1"), QStringLiteral("确定"));
    BitBtn2 = Form::button(this, QStringLiteral("BitBtn2"), QStringLiteral("退出"));

    auto *grid = new QGridLayout;
    int row = 0;
    auto addRow = [&](const QString &caption, QLineEdit *edit, QToolButton *button) {
        grid->addWidget(new QLabel(caption, this), row, 0);
        grid->addWidget(edit, row, 1, 1, button ? 1 : 2);
        if (button)
            grid->addWidget(button, row, 2);
        ++row;
    };
    addRow(QStringLiteral("店铺名称"), Edit5, nullptr);
    addRow(QStringLiteral("背景图片"), Edit1, SpeedButton1);
    addRow(QStringLiteral("软件工具\n栏文字颜色"), Edit2, SpeedButton2);
    grid->addWidget(RadioGroup1, row++, 0, 1, 3);
    addRow(QStringLiteral("图片中部\n文字颜色"), Edit3, SpeedButton3);
    addRow(QStringLiteral("滚动字幕"), Edit4, nullptr);
    grid->setColumnMinimumWidth(1, 320);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(Form::centredRow({BitBtn1, BitBtn2}));

    connect(BitBtn1, &QPushButton::clicked, this, &ShopAppearanceWindow::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &ShopAppearanceWindow::BitBtn2Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &ShopAppearanceWindow::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &ShopAppearanceWindow::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &ShopAppearanceWindow::SpeedButton3Click);
}

void ShopAppearanceWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        FormShow();
}

void ShopAppearanceWindow::FormShow()
{
    Edit4->setText(Settings::read(QStringLiteral("广告语"), QString()));
    Edit5->setText(Settings::read(QStringLiteral("店铺名称"), QString()));
    Edit1->setText(Settings::read(QStringLiteral("背景"), QString()));
    Edit2->setText(Settings::read(QStringLiteral("工具文字颜色"), ToolColourDefault));
    Edit3->setText(Settings::read(QStringLiteral("中部文字颜色"), CentreColourDefault));
    ShopSettings::setChoice(RadioGroup1,
                            Settings::read(QStringLiteral("显示中部文字"), QStringLiteral("是")) == QStringLiteral("是")
                                ? 0
                                : 1);
}

void ShopAppearanceWindow::BitBtn1Click()
{
    if (Text::trim(Edit2->text()).isEmpty() || Text::trim(Edit3->text()).isEmpty()) {
        Msg::box(this, QStringLiteral("提示"), QStringLiteral("请您选择颜色!"), Msg::Icon::Error);
        Edit2->setFocus();
        return;
    }
    // A colour that is no colour number would be written and then ignored:
    // refuse it, so the stored colour stays.
    const QList<QPair<QLineEdit *, QString>> colours = {{Edit2, QStringLiteral("软件工具栏文字颜色")},
                                                         {Edit3, QStringLiteral("图片中部文字颜色")}};
    for (const auto &[edit, caption] : colours) {
        if (!colourFromSetting(edit->text())) {
            Msg::box(this, QStringLiteral("提示"),
                     caption + QStringLiteral("“%1”不是颜色，请点“...”按钮选择颜色！").arg(Text::trim(edit->text())),
                     Msg::Icon::Error);
            edit->setFocus();
            edit->selectAll();
            return;
        }
    }
    // Written as typed (the settings file drops blanks at the ends).
    IniFile ini(Settings::path());
    const QList<QPair<QString, QString>> values = {
        {QStringLiteral("广告语"), Edit4->text()},
        {QStringLiteral("店铺名称"), Edit5->text()},
        {QStringLiteral("背景"), Edit1->text()},
        {QStringLiteral("工具文字颜色"), Edit2->text()},
        {QStringLiteral("中部文字颜色"), Edit3->text()},
        {QStringLiteral("显示中部文字"), ShopSettings::choiceIndex(RadioGroup1) == 1 ? QStringLiteral("否")
                                                                                    : QStringLiteral("是")},
    };
    for (const auto &[key, value] : values) {
        if (!ini.writeString(Settings::Section, key, value)) {
            Msg::box(this, QStringLiteral("错误"), Settings::WriteFailed, Msg::Icon::Error);
            return;
        }
    }
    if (mainWindow)
        mainWindow->applySettings();
    close();
}

void ShopAppearanceWindow::BitBtn2Click()
{
    close();
}

void ShopAppearanceWindow::SpeedButton1Click()
{
    const QString file = pictureDialog ? pictureDialog(this) : QString();
    if (!file.isEmpty())
        Edit1->setText(file);
}

void ShopAppearanceWindow::pickColour(QLineEdit *edit)
{
    const QColor initial = colourFromSetting(edit->text()).value_or(QColor(Qt::black));
    if (const auto c = colourDialog ? colourDialog(this, initial) : std::nullopt)
        edit->setText(settingFromColour(*c));
}

void ShopAppearanceWindow::SpeedButton2Click() { pickColour(Edit2); }
void ShopAppearanceWindow::SpeedButton3Click() { pickColour(Edit3); }
