/*
 * Edits the shop's appearance settings: the fields are filled from the settings file whenever the
 * program shows the window, the operator types or picks a picture and two colours, and 确定 checks
 * both colour fields before all six values are written in one call. The picture and colour dialogs
 * are reached through the pictureDialog and colourDialog members, so a caller can replace them; an
 * empty file name or nullopt leaves the field as it was. After a successful write the main window,
 * when there is one, applies the settings and this window closes.
 */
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

QToolButton *pickButton(QWidget *parent, const char *name)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QStringLiteral("..."));
    return b;
}

// QColorDialog::getColor returns an invalid colour when the operator cancels; that becomes
// nullopt, so pickColour leaves the field untouched.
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
    setObjectName(QStringLiteral("shopAppearanceWindow"));
    setWindowTitle(QStringLiteral("修改店铺名称、背景图片、滚动字幕"));
    setModal(true);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, *colourFromSetting(QStringLiteral("10930928")));
    setPalette(p);

    shopNameEdit = Form::edit(this, QStringLiteral("shopNameEdit"));
    pictureEdit = Form::edit(this, QStringLiteral("pictureEdit"));
    toolBarColourEdit = Form::edit(this, QStringLiteral("toolBarColourEdit"));
    centreColourEdit = Form::edit(this, QStringLiteral("centreColourEdit"));
    advertEdit = Form::edit(this, QStringLiteral("advertEdit"));
    pictureButton = pickButton(this, "pictureButton");
    toolBarColourButton = pickButton(this, "toolBarColourButton");
    centreColourButton = pickButton(this, "centreColourButton");
    showCentreGroup = ShopSettings::choiceGroup(this, QStringLiteral("showCentreGroup"), QStringLiteral("是否显示图片中部文字"),
                                            {QStringLiteral("显示"), QStringLiteral("不显示")}, 2);
    okButton = Form::button(this, QStringLiteral("okButton"), QStringLiteral("确定"));
    exitButton = Form::button(this, QStringLiteral("exitButton"), QStringLiteral("退出"));

    auto *grid = new QGridLayout;
    int row = 0;
    // A row without a button lets its edit span columns 1 and 2, so every edit ends at the same
    // right edge: shopNameEdit takes columns 1–2, while pictureEdit takes column 1 and
    // pictureButton column 2.
    auto addRow = [&](const QString &caption, QLineEdit *edit, QToolButton *button) {
        grid->addWidget(new QLabel(caption, this), row, 0);
        grid->addWidget(edit, row, 1, 1, button ? 1 : 2);
        if (button)
            grid->addWidget(button, row, 2);
        ++row;
    };
    addRow(QStringLiteral("店铺名称"), shopNameEdit, nullptr);
    addRow(QStringLiteral("背景图片"), pictureEdit, pictureButton);
    addRow(QStringLiteral("软件工具\n栏文字颜色"), toolBarColourEdit, toolBarColourButton);
    // The choice group gets a row of its own across all three columns, between the two colour
    // rows; row++ keeps the next addRow below it.
    grid->addWidget(showCentreGroup, row++, 0, 1, 3);
    addRow(QStringLiteral("图片中部\n文字颜色"), centreColourEdit, centreColourButton);
    addRow(QStringLiteral("滚动字幕"), advertEdit, nullptr);
    grid->setColumnMinimumWidth(1, 320);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(Form::centredRow({okButton, exitButton}));

    connect(okButton, &QPushButton::clicked, this, &ShopAppearanceWindow::save);
    connect(exitButton, &QPushButton::clicked, this, &ShopAppearanceWindow::closeWindow);
    connect(pictureButton, &QToolButton::clicked, this, &ShopAppearanceWindow::choosePicture);
    connect(toolBarColourButton, &QToolButton::clicked, this, &ShopAppearanceWindow::chooseToolBarColour);
    connect(centreColourButton, &QToolButton::clicked, this, &ShopAppearanceWindow::chooseCentreColour);
}

void ShopAppearanceWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Only a show the program causes, such as exec, reloads the fields; a spontaneous show from
    // the window system keeps whatever was typed but not saved.
    if (!e->spontaneous())
        loadSettings();
}

void ShopAppearanceWindow::loadSettings()
{
    advertEdit->setText(Settings::read(QStringLiteral("广告语"), QString()));
    shopNameEdit->setText(Settings::read(QStringLiteral("店铺名称"), QString()));
    pictureEdit->setText(Settings::read(QStringLiteral("背景"), QString()));
    toolBarColourEdit->setText(Settings::read(QStringLiteral("工具文字颜色"), ToolColourDefault));
    centreColourEdit->setText(Settings::read(QStringLiteral("中部文字颜色"), CentreColourDefault));
    // A missing 显示中部文字 reads as 是 and selects index 0 (显示); any other stored text selects index 1
    // (不显示).
    ShopSettings::setChoice(showCentreGroup,
                            Settings::read(QStringLiteral("显示中部文字"), QStringLiteral("是")) == QStringLiteral("是")
                                ? 0
                                : 1);
}

void ShopAppearanceWindow::save()
{
    // One box covers both empty fields, and focus goes to the tool bar field even when only the
    // centre field is empty.
    if (Text::trim(toolBarColourEdit->text()).isEmpty() || Text::trim(centreColourEdit->text()).isEmpty()) {
        Msg::box(this, QStringLiteral("提示"), QStringLiteral("请您选择颜色!"), Msg::Icon::Error);
        toolBarColourEdit->setFocus();
        return;
    }
    // A colour that is no colour number would be written and then ignored:
    // refuse it, so the stored colour stays.
    const QList<QPair<QLineEdit *, QString>> colours = {{toolBarColourEdit, QStringLiteral("软件工具栏文字颜色")},
                                                         {centreColourEdit, QStringLiteral("图片中部文字颜色")}};
    // The tool bar colour is checked first; the first field that is not a colour gets focus with
    // its text selected, and nothing is written.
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
    // Written as typed (the settings file drops blanks at the ends), in one
    // replacement of the file: all of them or, on a full disk, none.
    const bool written = Settings::write({
        {QStringLiteral("广告语"), advertEdit->text()},
        {QStringLiteral("店铺名称"), shopNameEdit->text()},
        {QStringLiteral("背景"), pictureEdit->text()},
        {QStringLiteral("工具文字颜色"), toolBarColourEdit->text()},
        {QStringLiteral("中部文字颜色"), centreColourEdit->text()},
        {QStringLiteral("显示中部文字"), ShopSettings::choiceIndex(showCentreGroup) == 1 ? QStringLiteral("否")
                                                                                  : QStringLiteral("是")},
    });
    // On a failed write the window stays open with the typed values, so the operator can try
    // again.
    if (!written) {
        Msg::box(this, QStringLiteral("错误"), Settings::whyNotWritten(), Msg::Icon::Error);
        return;
    }
    // Without a main window the values are stored and the window just closes.
    if (mainWindow)
        mainWindow->applySettings();
    close();
}

void ShopAppearanceWindow::closeWindow()
{
    close();
}

void ShopAppearanceWindow::choosePicture()
{
    // With no dialog set, or when the dialog returns an empty name, the picture field keeps its
    // text.
    const QString file = pictureDialog ? pictureDialog(this) : QString();
    if (!file.isEmpty())
        pictureEdit->setText(file);
}

void ShopAppearanceWindow::pickColour(QLineEdit *edit)
{
    // Text that is not a colour starts the dialog at black; a missing colourDialog or a cancelled
    // choice changes nothing, and a chosen colour is written back in the setting's form through
    // settingFromColour.
    const QColor initial = colourFromSetting(edit->text()).value_or(QColor(Qt::black));
    if (const auto c = colourDialog ? colourDialog(this, initial) : std::nullopt)
        edit->setText(settingFromColour(*c));
}

// Both colour buttons share pickColour and differ only in the field they fill.
void ShopAppearanceWindow::chooseToolBarColour() { pickColour(toolBarColourEdit); }
void ShopAppearanceWindow::chooseCentreColour() { pickColour(centreColourEdit); }
