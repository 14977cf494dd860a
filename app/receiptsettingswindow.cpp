#include "app/receiptsettingswindow.h"

#include "data/shopdatabase.h"
#include "app/mainwindow.h"
#include "platform/formkeys.h"
#include "platform/formwidgets.h"
#include "platform/inifile.h"
#include "platform/msgbox.h"
#include "platform/textutil.h"
#include "points/receipt.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace ShopSettings {
QGroupBox *choiceGroup(QWidget *parent, const QString &name, const QString &caption, const QStringList &items,
                       int columns)
{
    auto *box = new QGroupBox(caption, parent);
    box->setObjectName(name);
    auto *grid = new QGridLayout(box);
    auto *buttons = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items.at(i), box);
        b->setObjectName(name + QLatin1Char('_') + QString::number(i));
        buttons->addButton(b, i);
        grid->addWidget(b, i / columns, i % columns);
    }
    return box;
}

int choiceIndex(const QGroupBox *group)
{
    const auto *buttons = group->findChild<QButtonGroup *>();
    return buttons ? buttons->checkedId() : -1;
}

void setChoice(QGroupBox *group, int index)
{
    if (auto *buttons = group->findChild<QButtonGroup *>())
        if (QAbstractButton *b = buttons->button(index))
            b->setChecked(true);
}

QString askForPicture(QWidget *parent)
{
    return QFileDialog::getOpenFileName(parent);
}

void replaceReceiptFooter(const QString &footer)
{
    shopDb->exec(QStringLiteral("delete from 票尾"));
    shopDb->exec(QStringLiteral("insert into 票尾(票尾) values (?)"), {footer});
}
}  // namespace ShopSettings

namespace {
using ShopSettings::choiceGroup;
using ShopSettings::choiceIndex;
using ShopSettings::setChoice;

const int MemoLimit = 250;
const QString Widths[] = {QStringLiteral("58"), QStringLiteral("76"), QStringLiteral("120")};
const QString Yes = QStringLiteral("是");
const QString No = QStringLiteral("否");

// A memo that takes at most limit characters, typed or pasted.
QPlainTextEdit *memo(QWidget *parent, const QString &name, int limit)
{
    auto *m = new QPlainTextEdit(parent);
    m->setObjectName(name);
    m->setTabChangesFocus(true);
    if (limit > 0) {
        QObject::connect(m, &QPlainTextEdit::textChanged, m, [m, limit] {
            const QString text = m->toPlainText();
            if (text.size() <= limit)
                return;
            m->setPlainText(text.left(limit));
            m->moveCursor(QTextCursor::End);
        });
    }
    return m;
}

QCheckBox *checkBox(QWidget *parent, const char *name, const QString &text)
{
    auto *c = new QCheckBox(text, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

QLabel *label(QWidget *parent, const QString &text)
{
    return new QLabel(text, parent);
}
}  // namespace

ReceiptSettingsWindow::ReceiptSettingsWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dayinshezhi"));
    setWindowTitle(QStringLiteral("小票打印及店铺名称设置"));
    setModal(true);

    const QStringList printItems = {QStringLiteral("打印小票"), QStringLiteral("不打印小票")};

    // The uncaptioned first group: shop name, scrolling text, picture.
    auto *shop = new QGroupBox(this);
    shop->setObjectName(QStringLiteral("GroupBox1"));
    Edit1 = Form::edit(shop, QStringLiteral("Edit1"));
    Memo1 = memo(shop, QStringLiteral("Memo1"), MemoLimit);
    Memo1->setFixedHeight(48);
    Edit4 = Form::edit(shop, QStringLiteral("Edit4"));
    Button1 = Form::button(shop, QStringLiteral("Button1"), QStringLiteral("..."));
    Button1->setFixedWidth(32);
    auto *shopGrid = new QGridLayout(shop);
    shopGrid->addWidget(label(shop, QStringLiteral("店铺名称")), 0, 0);
    shopGrid->addWidget(Edit1, 0, 1, 1, 2);
    shopGrid->addWidget(label(shop, QStringLiteral("滚动字幕")), 1, 0);
    shopGrid->addWidget(Memo1, 1, 1, 1, 2);
    shopGrid->addWidget(label(shop, QStringLiteral("背景图片")), 2, 0);
    shopGrid->addWidget(Edit4, 2, 1);
    shopGrid->addWidget(Button1, 2, 2);

    // Receipt details.
    auto *receipt = new QGroupBox(QStringLiteral("小票详细信息"), this);
    receipt->setObjectName(QStringLiteral("GroupBox2"));
    RadioGroup3 = choiceGroup(receipt, QStringLiteral("RadioGroup3"), QStringLiteral("会员消费/会员退货是否打印小票"),
                              printItems, 2);
    RadioGroup4 = choiceGroup(receipt, QStringLiteral("RadioGroup4"), QStringLiteral("会员积分兑换是否打印小票"),
                              printItems, 2);
    RadioGroup1 = choiceGroup(receipt, QStringLiteral("RadioGroup1"), QStringLiteral("请选择您使用的打印纸张的宽度"),
                              {QStringLiteral("58 毫米"), QStringLiteral("76 毫米"), QStringLiteral("120 毫米")}, 3);
    setChoice(RadioGroup1, 1);  // the preset item, kept when 宽度 holds another value
    RadioGroup5 = choiceGroup(receipt, QStringLiteral("RadioGroup5"), QStringLiteral("小票左边距"),
                              {QStringLiteral("0.4 毫米"), QStringLiteral("0.2 毫米")}, 2);
    Memo2 = memo(receipt, QStringLiteral("Memo2"), MemoLimit);
    Memo2->setFixedHeight(60);
    RadioGroup2 = choiceGroup(receipt, QStringLiteral("RadioGroup2"), QStringLiteral("打印是否预览"),
                              {QStringLiteral("预览后打印"), QStringLiteral("不预览直接打印")}, 2);
    Edit2 = Form::edit(receipt, QStringLiteral("Edit2"));
    // Copies: digits and "." only (control keys pass as usual).
    Edit2->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), Edit2));
    auto *footerRow = new QHBoxLayout;
    footerRow->addWidget(label(receipt, QStringLiteral("小票尾\n部文字")));
    footerRow->addWidget(Memo2, 1);
    auto *copiesRow = new QHBoxLayout;
    copiesRow->addWidget(label(receipt, QStringLiteral("小票同时打印")));
    copiesRow->addWidget(Edit2);
    copiesRow->addWidget(label(receipt, QStringLiteral("份")));
    copiesRow->addStretch();
    auto *receiptLayout = new QVBoxLayout(receipt);
    auto *printRow = new QHBoxLayout;
    printRow->addWidget(RadioGroup3);
    printRow->addWidget(RadioGroup4);
    receiptLayout->addLayout(printRow);
    auto *paperRow = new QHBoxLayout;
    paperRow->addWidget(RadioGroup1, 3);
    paperRow->addWidget(RadioGroup5, 2);
    receiptLayout->addLayout(paperRow);
    receiptLayout->addLayout(footerRow);
    receiptLayout->addWidget(RadioGroup2);
    receiptLayout->addLayout(copiesRow);

    // Hints at log-in and exit.
    auto *hints = new QGroupBox(QStringLiteral("登陆和退出时的提示设置（把要显示的提示勾选）"), this);
    hints->setObjectName(QStringLiteral("GroupBox3"));
    CheckBox2 = checkBox(hints, "CheckBox2", QStringLiteral("显示登陆界面“登陆后修改密码”的提示"));
    CheckBox3 = checkBox(hints, "CheckBox3", QStringLiteral("显示退出时”再次手动备份“的提示"));
    auto *hintsLayout = new QVBoxLayout(hints);
    hintsLayout->addWidget(CheckBox2);
    hintsLayout->addWidget(CheckBox3);

    // Help text.
    auto *help = new QGroupBox(QStringLiteral("说明"), this);
    help->setObjectName(QStringLiteral("GroupBox4"));
    Memo3 = memo(help, QStringLiteral("Memo3"), 0);
    Memo3->setReadOnly(true);
    Memo3->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo3->setPlainText(QStringLiteral(
        "1、请正确填写你的店铺名称，该名称将出现在打印的小票上；\n"
        "2、如果想要打印小票，请您选择使用热敏或针式打印机，需要你正确地安装准备用来打印小票的打印机的驱动，"
        "并把该打印机设置为默认打印机。然后选择你准备使用的打印纸张的宽度（请选用该宽度的连续打印纸），"
        "通过选择小票左边距可以实现小票打印左右微调 0.2毫米，然后填写准备打印的小票尾部的文字，"
        "填写准备同时打印几张小票，全部填写正确后，保存；\n"
        "3、可以点“小票打印测试”测试打印机；\n"
        "4、可以设置是否显示登录界面密码和退出系统再次备份的提示。"));
    Memo3->setMinimumWidth(220);
    auto *helpLayout = new QVBoxLayout(help);
    helpLayout->addWidget(Memo3);

    BitBtn1 = Form::button(this, QStringLiteral("BitBtn1"), QStringLiteral("保存"));
    BitBtn3 = Form::button(this, QStringLiteral("BitBtn3"), QStringLiteral("小票打印测试"));
    BitBtn2 = Form::button(this, QStringLiteral("BitBtn2"), QStringLiteral("退出"));
    connect(BitBtn1, &QPushButton::clicked, this, &ReceiptSettingsWindow::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &ReceiptSettingsWindow::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &ReceiptSettingsWindow::BitBtn3Click);
    connect(Button1, &QPushButton::clicked, this, &ReceiptSettingsWindow::Button1Click);

    auto *left = new QVBoxLayout;
    left->addWidget(shop);
    left->addWidget(receipt);
    left->addWidget(hints);
    left->addLayout(Form::centredRow({BitBtn1, BitBtn3, BitBtn2}));
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 3);
    layout->addWidget(help, 1);

    // Enter moves on: shop name → scrolling text → picture → width;
    // footer → copies → the save button (focused, not pressed).
    auto *keys = new FormKeys(this);
    keys->link(Edit1, Memo1);
    keys->link(Memo1, Edit4);
    keys->link(Edit4, [this]() -> QWidget * {
        const int i = choiceIndex(RadioGroup1);
        return RadioGroup1->findChild<QRadioButton *>(QStringLiteral("RadioGroup1_") + QString::number(qMax(i, 0)));
    });
    keys->link(Memo2, Edit2);
    keys->link(Edit2, BitBtn1);
}

void ReceiptSettingsWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void ReceiptSettingsWindow::FormShow()
{
    auto read = [](const char *key, const QString &def = QString()) {
        return Settings::read(QString::fromUtf8(key), def);
    };
    Edit1->setText(read("店铺名称"));
    Memo1->setPlainText(read("广告语"));
    // The footer receipts print is the row of 票尾; the settings key is only
    // the editor's copy (empty on a new install and out of date after the
    // data initialisation), so saving from it would lose the printed footer.
    QString footer = read("小票尾");
    try {
        const QVariant row = shopDb->scalar(QStringLiteral("select 票尾 from 票尾 limit 1"));
        if (!row.isNull())
            footer = row.toString();
    } catch (const DbError &) {
        // An unreadable table leaves the settings copy in the editor.
    }
    Memo2->setPlainText(footer);
    Edit4->setText(read("背景"));
    Edit2->setText(read("份数", QStringLiteral("1")));
    setChoice(RadioGroup3, read("消费打印", Yes) == No ? 1 : 0);
    setChoice(RadioGroup4, read("兑换打印", Yes) == No ? 1 : 0);
    setChoice(RadioGroup5, read("左边距", QStringLiteral("4")) == QLatin1String("2") ? 1 : 0);
    setChoice(RadioGroup2, read("预览", No) == No ? 1 : 0);
    const QString width = read("宽度", Widths[0]);
    for (int i = 0; i < 3; ++i)
        if (width == Widths[i])
            setChoice(RadioGroup1, i);
    CheckBox2->setChecked(read("登陆提示", Yes) == Yes);
    CheckBox3->setChecked(read("备份提示", Yes) == Yes);
    Edit1->setFocus();
}

bool ReceiptSettingsWindow::writeSettings()
{
    IniFile ini(Settings::path());
    const QString width = Widths[qBound(0, choiceIndex(RadioGroup1), 2)];
    const QList<QPair<const char *, QString>> values = {
        {"店铺名称", Edit1->text()},
        {"广告语", Memo1->toPlainText()},
        {"背景", Edit4->text()},
        {"小票尾", Memo2->toPlainText()},
        {"份数", Edit2->text()},
        {"宽度", width},
        {"预览", choiceIndex(RadioGroup2) == 0 ? Yes : No},
        {"登陆提示", CheckBox2->isChecked() ? Yes : No},
        {"备份提示", CheckBox3->isChecked() ? Yes : No},
        {"消费打印", choiceIndex(RadioGroup3) == 1 ? No : Yes},
        {"兑换打印", choiceIndex(RadioGroup4) == 1 ? No : Yes},
        {"左边距", choiceIndex(RadioGroup5) == 1 ? QStringLiteral("2") : QStringLiteral("4")},
    };
    for (const auto &[key, value] : values)
        if (!ini.writeString(Settings::Section, QString::fromUtf8(key), value))
            return false;
    return true;
}

void ReceiptSettingsWindow::BitBtn1Click()
{
    Edit1->setText(Text::trim(Edit1->text()));
    Edit2->setText(Text::trim(Edit2->text()));
    Edit4->setText(Text::trim(Edit4->text()));
    Memo1->setPlainText(Text::trim(Memo1->toPlainText()));
    Memo2->setPlainText(Text::trim(Memo2->toPlainText()));
    if (Edit1->text().isEmpty()) {
        Msg::box(this, QStringLiteral("提示"), QStringLiteral("店铺名称不能为空！"), Msg::Icon::Error);
        Edit1->setFocus();
        return;
    }
    if (Edit2->text().isEmpty())
        Edit2->setText(QStringLiteral("1"));

    QString error;
    bool saved = writeSettings();
    if (!saved)
        error = Settings::WriteFailed;
    else
        saved = shopDb->transaction([&] { ShopSettings::replaceReceiptFooter(Memo2->toPlainText()); }, &error);
    if (!saved) {
        // What reached the settings file stays there; the window stays as typed.
        Msg::box(this, QStringLiteral("提示"), QStringLiteral("保存失败！\n") + error, Msg::Icon::Error);
        return;
    }
    if (mainWindow)
        mainWindow->applySettings();
    Msg::autoCloseInfo(this, QStringLiteral("提示"), QStringLiteral("保存成功！"));
    close();
}

void ReceiptSettingsWindow::BitBtn2Click()
{
    close();
}

void ReceiptSettingsWindow::BitBtn3Click()
{
    const int i = choiceIndex(RadioGroup1);
    if (i < 0)
        return;
    Receipt::previewTestReceipt(this, Widths[i].toInt(), Edit1->text());
}

void ReceiptSettingsWindow::Button1Click()
{
    const QString file = OpenDialog2 ? OpenDialog2(this) : QString();
    if (!file.isEmpty())
        Edit4->setText(file);
    ApplyBackground();
}

void ReceiptSettingsWindow::ApplyBackground()
{
    // A picture that cannot be loaded leaves the background hidden, silently.
    if (!Settings::write(QStringLiteral("背景"), Edit4->text()))
        Msg::box(this, QStringLiteral("错误"), Settings::WriteFailed, Msg::Icon::Error);
    if (mainWindow)
        mainWindow->applySettings();
}
