/*
 * A dialog that edits the shop name, scrolling text, background picture, receipt printing options
 * and the log-in and exit hints. The values are read from Settings on the first show and written
 * back in a single Settings::write on save. The receipt footer is also written into the one-row 票尾
 * table, which is what receipts print; this happens in a database transaction after the settings
 * file succeeds. The ShopSettings helpers build radio groups whose QButtonGroup ids are the item
 * indexes, and they find that group again with findChild.
 */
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
// Buttons are named name_i with id i and laid out row by row in columns columns; for example, 3
// items in 2 columns go to cells (0,0), (0,1) and (1,0). No button starts checked.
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
    // Returns -1 when no button is checked or the box has no button group.
    return buttons ? buttons->checkedId() : -1;
}

void setChoice(QGroupBox *group, int index)
{
    // An index with no button leaves the current choice unchanged.
    if (auto *buttons = group->findChild<QButtonGroup *>())
        if (QAbstractButton *b = buttons->button(index))
            b->setChecked(true);
}

QString askForPicture(QWidget *parent)
{
    return QFileDialog::getOpenFileName(parent);
}

// Delete then insert keeps the table at one row; save runs both statements inside one
// shopDb->transaction call.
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

// Caps the scrolling text and the footer at 250 characters each.
const int MemoLimit = 250;
// Indexes match the paperWidthGroup items 0 to 2; each value is stored under 宽度 and turned into a
// width in millimetres for the test receipt.
const QString Widths[] = {QStringLiteral("58"), QStringLiteral("76"), QStringLiteral("120")};
const QString Yes = QStringLiteral("是");
const QString No = QStringLiteral("否");

// A memo that takes at most limit characters, typed or pasted.
QPlainTextEdit *memo(QWidget *parent, const QString &name, int limit)
{
    auto *m = new QPlainTextEdit(parent);
    m->setObjectName(name);
    m->setTabChangesFocus(true);
    // A limit of 0 means no cap, as used for the help text.
    if (limit > 0) {
        QObject::connect(m, &QPlainTextEdit::textChanged, m, [m, limit] {
            const QString text = m->toPlainText();
            // setPlainText below emits textChanged again; the shortened text passes this check,
            // which ends the recursion.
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
    setObjectName(QStringLiteral("receiptSettingsWindow"));
    setWindowTitle(QStringLiteral("小票打印及店铺名称设置"));
    setModal(true);

    const QStringList printItems = {QStringLiteral("打印小票"), QStringLiteral("不打印小票")};

    // The uncaptioned first group: shop name, scrolling text, picture.
    auto *shop = new QGroupBox(this);
    shop->setObjectName(QStringLiteral("shopBox"));
    shopNameEdit = Form::edit(shop, QStringLiteral("shopNameEdit"));
    advertEdit = memo(shop, QStringLiteral("advertEdit"), MemoLimit);
    advertEdit->setFixedHeight(48);
    pictureEdit = Form::edit(shop, QStringLiteral("pictureEdit"));
    pictureButton = Form::button(shop, QStringLiteral("pictureButton"), QStringLiteral("..."));
    pictureButton->setFixedWidth(32);
    auto *shopGrid = new QGridLayout(shop);
    shopGrid->addWidget(label(shop, QStringLiteral("店铺名称")), 0, 0);
    shopGrid->addWidget(shopNameEdit, 0, 1, 1, 2);
    shopGrid->addWidget(label(shop, QStringLiteral("滚动字幕")), 1, 0);
    shopGrid->addWidget(advertEdit, 1, 1, 1, 2);
    shopGrid->addWidget(label(shop, QStringLiteral("背景图片")), 2, 0);
    shopGrid->addWidget(pictureEdit, 2, 1);
    shopGrid->addWidget(pictureButton, 2, 2);

    // Receipt details.
    auto *receipt = new QGroupBox(QStringLiteral("小票详细信息"), this);
    receipt->setObjectName(QStringLiteral("receiptBox"));
    salePrintGroup = choiceGroup(receipt, QStringLiteral("salePrintGroup"), QStringLiteral("会员消费/会员退货是否打印小票"),
                              printItems, 2);
    exchangePrintGroup = choiceGroup(receipt, QStringLiteral("exchangePrintGroup"), QStringLiteral("会员积分兑换是否打印小票"),
                              printItems, 2);
    paperWidthGroup = choiceGroup(receipt, QStringLiteral("paperWidthGroup"), QStringLiteral("请选择您使用的打印纸张的宽度"),
                              {QStringLiteral("58 毫米"), QStringLiteral("76 毫米"), QStringLiteral("120 毫米")}, 3);
    // loadSettings checks a width button only when the stored value matches one of Widths, so this
    // preset decides the choice otherwise.
    setChoice(paperWidthGroup, 1);  // the preset item, kept when 宽度 holds another value
    leftMarginGroup = choiceGroup(receipt, QStringLiteral("leftMarginGroup"), QStringLiteral("小票左边距"),
                              {QStringLiteral("0.4 毫米"), QStringLiteral("0.2 毫米")}, 2);
    footerEdit = memo(receipt, QStringLiteral("footerEdit"), MemoLimit);
    footerEdit->setFixedHeight(60);
    previewGroup = choiceGroup(receipt, QStringLiteral("previewGroup"), QStringLiteral("打印是否预览"),
                              {QStringLiteral("预览后打印"), QStringLiteral("不预览直接打印")}, 2);
    copiesEdit = Form::edit(receipt, QStringLiteral("copiesEdit"));
    // Copies: digits and "." only (control keys pass as usual).
    copiesEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), copiesEdit));
    auto *footerRow = new QHBoxLayout;
    footerRow->addWidget(label(receipt, QStringLiteral("小票尾\n部文字")));
    footerRow->addWidget(footerEdit, 1);
    auto *copiesRow = new QHBoxLayout;
    copiesRow->addWidget(label(receipt, QStringLiteral("小票同时打印")));
    copiesRow->addWidget(copiesEdit);
    copiesRow->addWidget(label(receipt, QStringLiteral("份")));
    copiesRow->addStretch();
    auto *receiptLayout = new QVBoxLayout(receipt);
    auto *printRow = new QHBoxLayout;
    printRow->addWidget(salePrintGroup);
    printRow->addWidget(exchangePrintGroup);
    receiptLayout->addLayout(printRow);
    auto *paperRow = new QHBoxLayout;
    paperRow->addWidget(paperWidthGroup, 3);
    paperRow->addWidget(leftMarginGroup, 2);
    receiptLayout->addLayout(paperRow);
    receiptLayout->addLayout(footerRow);
    receiptLayout->addWidget(previewGroup);
    receiptLayout->addLayout(copiesRow);

    // Hints at log-in and exit.
    auto *hints = new QGroupBox(QStringLiteral("登陆和退出时的提示设置（把要显示的提示勾选）"), this);
    hints->setObjectName(QStringLiteral("hintsBox"));
    loginHintBox = checkBox(hints, "loginHintBox", QStringLiteral("显示登陆界面“登陆后修改密码”的提示"));
    backupHintBox = checkBox(hints, "backupHintBox", QStringLiteral("显示退出时”再次手动备份“的提示"));
    auto *hintsLayout = new QVBoxLayout(hints);
    hintsLayout->addWidget(loginHintBox);
    hintsLayout->addWidget(backupHintBox);

    // Help text.
    auto *help = new QGroupBox(QStringLiteral("说明"), this);
    help->setObjectName(QStringLiteral("helpBox"));
    helpText = memo(help, QStringLiteral("helpText"), 0);
    helpText->setReadOnly(true);
    helpText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    helpText->setPlainText(QStringLiteral(
        "1、请正确填写你的店铺名称，该名称将出现在打印的小票上；\n"
        "2、如果想要打印小票，请您选择使用热敏或针式打印机，需要你正确地安装准备用来打印小票的打印机的驱动，"
        "并把该打印机设置为默认打印机。然后选择你准备使用的打印纸张的宽度（请选用该宽度的连续打印纸），"
        "通过选择小票左边距可以实现小票打印左右微调 0.2毫米，然后填写准备打印的小票尾部的文字，"
        "填写准备同时打印几张小票，全部填写正确后，保存；\n"
        "3、可以点“小票打印测试”测试打印机；\n"
        "4、可以设置是否显示登录界面密码和退出系统再次备份的提示。"));
    helpText->setMinimumWidth(220);
    auto *helpLayout = new QVBoxLayout(help);
    helpLayout->addWidget(helpText);

    saveButton = Form::button(this, QStringLiteral("saveButton"), QStringLiteral("保存"));
    testPrintButton = Form::button(this, QStringLiteral("testPrintButton"), QStringLiteral("小票打印测试"));
    exitButton = Form::button(this, QStringLiteral("exitButton"), QStringLiteral("退出"));
    connect(saveButton, &QPushButton::clicked, this, &ReceiptSettingsWindow::save);
    connect(exitButton, &QPushButton::clicked, this, &ReceiptSettingsWindow::closeWindow);
    connect(testPrintButton, &QPushButton::clicked, this, &ReceiptSettingsWindow::printTestReceipt);
    connect(pictureButton, &QPushButton::clicked, this, &ReceiptSettingsWindow::choosePicture);

    auto *left = new QVBoxLayout;
    left->addWidget(shop);
    left->addWidget(receipt);
    left->addWidget(hints);
    left->addLayout(Form::centredRow({saveButton, testPrintButton, exitButton}));
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 3);
    layout->addWidget(help, 1);

    // Enter moves on: shop name → scrolling text → picture → width;
    // footer → copies → the save button (focused, not pressed).
    auto *keys = new FormKeys(this);
    keys->link(shopNameEdit, advertEdit);
    keys->link(advertEdit, pictureEdit);
    // The target is looked up when Enter is pressed, so focus goes to the checked width; qMax(i,
    // 0) picks the first button if none is checked.
    keys->link(pictureEdit, [this]() -> QWidget * {
        const int i = choiceIndex(paperWidthGroup);
        return paperWidthGroup->findChild<QRadioButton *>(QStringLiteral("paperWidthGroup_") + QString::number(qMax(i, 0)));
    });
    keys->link(footerEdit, copiesEdit);
    keys->link(copiesEdit, saveButton);
}

void ReceiptSettingsWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Settings load only on the first show; when the window is opened again, it shows whatever its
    // fields last held, not the file.
    if (!m_shown) {
        m_shown = true;
        loadSettings();
    }
}

void ReceiptSettingsWindow::loadSettings()
{
    auto read = [](const char *key, const QString &def = QString()) {
        return Settings::read(QString::fromUtf8(key), def);
    };
    shopNameEdit->setText(read("店铺名称"));
    advertEdit->setPlainText(read("广告语"));
    // The footer receipts print is the row of 票尾; the settings key is only
    // the editor's copy (empty on a new install and out of date after the
    // data initialisation), so saving from it would lose the printed footer.
    QString footer = read("小票尾");
    try {
        // The first footer row wins over the settings copy; no row or a null value keeps the
        // settings text.
        const QVariant row = shopDb->scalar(QStringLiteral("select 票尾 from 票尾 limit 1"));
        if (!row.isNull())
            footer = row.toString();
    } catch (const DbError &) {
        // An unreadable table leaves the settings copy in the editor.
    }
    footerEdit->setPlainText(footer);
    pictureEdit->setText(read("背景"));
    copiesEdit->setText(read("份数", QStringLiteral("1")));
    // Any stored value other than No selects item 0 (print), and a missing key defaults to Yes.
    setChoice(salePrintGroup, read("消费打印", Yes) == No ? 1 : 0);
    setChoice(exchangePrintGroup, read("兑换打印", Yes) == No ? 1 : 0);
    // Only "2" selects 0.2 mm (index 1); "4" and any other value select 0.4 mm.
    setChoice(leftMarginGroup, read("左边距", QStringLiteral("4")) == QLatin1String("2") ? 1 : 0);
    // With the key missing, the default No selects index 1, printing without preview.
    setChoice(previewGroup, read("预览", No) == No ? 1 : 0);
    // A missing key gives "58" and selects item 0; an unknown value selects nothing here, so the
    // preset from the constructor stays.
    const QString width = read("宽度", Widths[0]);
    for (int i = 0; i < 3; ++i)
        if (width == Widths[i])
            setChoice(paperWidthGroup, i);
    loginHintBox->setChecked(read("登陆提示", Yes) == Yes);
    backupHintBox->setChecked(read("备份提示", Yes) == Yes);
    shopNameEdit->setFocus();
}

bool ReceiptSettingsWindow::writeSettings()
{
    // qBound turns -1 into 0, so with no width checked the saved value is 58.
    const QString width = Widths[qBound(0, choiceIndex(paperWidthGroup), 2)];
    // One replacement of the file: a disk that fills part-way leaves every
    // old key, so the failure box can say that nothing changed.
    return Settings::write({
        {QStringLiteral("店铺名称"), shopNameEdit->text()},
        {QStringLiteral("广告语"), advertEdit->toPlainText()},
        {QStringLiteral("背景"), pictureEdit->text()},
        {QStringLiteral("小票尾"), footerEdit->toPlainText()},
        {QStringLiteral("份数"), copiesEdit->text()},
        {QStringLiteral("宽度"), width},
        {QStringLiteral("预览"), choiceIndex(previewGroup) == 0 ? Yes : No},
        {QStringLiteral("登陆提示"), loginHintBox->isChecked() ? Yes : No},
        {QStringLiteral("备份提示"), backupHintBox->isChecked() ? Yes : No},
        {QStringLiteral("消费打印"), choiceIndex(salePrintGroup) == 1 ? No : Yes},
        {QStringLiteral("兑换打印"), choiceIndex(exchangePrintGroup) == 1 ? No : Yes},
        {QStringLiteral("左边距"), choiceIndex(leftMarginGroup) == 1 ? QStringLiteral("2") : QStringLiteral("4")},
    });
}

void ReceiptSettingsWindow::save()
{
    // The fields are trimmed in place, so the window shows exactly what gets saved.
    shopNameEdit->setText(Text::trim(shopNameEdit->text()));
    copiesEdit->setText(Text::trim(copiesEdit->text()));
    pictureEdit->setText(Text::trim(pictureEdit->text()));
    advertEdit->setPlainText(Text::trim(advertEdit->toPlainText()));
    footerEdit->setPlainText(Text::trim(footerEdit->toPlainText()));
    if (shopNameEdit->text().isEmpty()) {
        Msg::box(this, QStringLiteral("提示"), QStringLiteral("店铺名称不能为空！"), Msg::Icon::Error);
        shopNameEdit->setFocus();
        return;
    }
    if (copiesEdit->text().isEmpty())
        copiesEdit->setText(QStringLiteral("1"));

    // A failed file write stops here, before the footer table is touched.
    if (!writeSettings()) {
        Msg::box(this, QStringLiteral("提示"), QStringLiteral("保存失败！\n") + Settings::whyNotWritten(), Msg::Icon::Error);
        return;
    }
    QString error;
    // The footer is written to the table only after the file is saved, so on failure the file's
    // copy is newer than the footer that prints.
    const bool footerSaved =
        shopDb->transaction([&] { ShopSettings::replaceReceiptFooter(footerEdit->toPlainText()); }, &error);
    // The settings are in the file either way: the main window shows them.
    if (mainWindow)
        mainWindow->applySettings();
    if (!footerSaved) {
        // The window stays as typed, so a second 保存 can bring the footer.
        Msg::box(this, QStringLiteral("提示"),
                 QStringLiteral("店铺名称、滚动字幕、背景图片、小票打印设置和登陆退出提示已保存，但小票尾部文字没有保存，"
                                "小票仍打印原来的尾部文字！\n") + error,
                 Msg::Icon::Error);
        return;
    }
    // The success box closes itself, and then the dialog closes.
    Msg::autoCloseInfo(this, QStringLiteral("提示"), QStringLiteral("保存成功！"));
    close();
}

void ReceiptSettingsWindow::closeWindow()
{
    close();
}

void ReceiptSettingsWindow::printTestReceipt()
{
    const int i = choiceIndex(paperWidthGroup);
    // Returns when no width is checked; otherwise, for example, "76" is passed as 76.
    if (i < 0)
        return;
    Receipt::previewTestReceipt(this, Widths[i].toInt(), shopNameEdit->text());
}

void ReceiptSettingsWindow::choosePicture()
{
    // A null pictureDialog or a cancelled dialog gives an empty name, which leaves the field
    // unchanged.
    const QString file = pictureDialog ? pictureDialog(this) : QString();
    if (!file.isEmpty())
        pictureEdit->setText(file);
    // Runs even when nothing was chosen, so the field's current text is written.
    applyBackground();
}

void ReceiptSettingsWindow::applyBackground()
{
    // A picture that cannot be loaded leaves the background hidden, silently.
    if (!Settings::write(QStringLiteral("背景"), pictureEdit->text()))
        Msg::box(this, QStringLiteral("错误"), Settings::whyNotWritten(), Msg::Icon::Error);
    // Skipped when there is no main window; the key stays written either way.
    if (mainWindow)
        mainWindow->applySettings();
}
