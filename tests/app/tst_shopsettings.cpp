// The shop settings windows: receipt settings (receiptSettingsItem), appearance (shopAppearanceItem) and the
// about box (aboutItem), and what they change in the running main window.
#include "app/shopappearancewindow.h"
#include "app/receiptsettingswindow.h"
#include "data/shopdatabase.h"
#include "app/aboutwindow.h"
#include "app/mainwindow.h"
#include "platform/inifile.h"
#include "platform/marqueelabel.h"
#include "platform/msgbox.h"
#include "points/receipt.h"
#include "tests/support/fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

namespace {
// Returns the first top-level widget of type W whose object name matches, or nullptr. It reaches
// windows the main window keeps, and it checks that a window is gone after use.
template <class W>
W *runWindow(const char *name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *t = qobject_cast<W *>(w); t && t->objectName() == QLatin1String(name))
            return t;
    return nullptr;
}

QString setting(const char *key)
{
    return Settings::read(QString::fromUtf8(key), QStringLiteral("<none>"));
}

// Joins every row of the footer table with '|'. A single row shows without a separator, so two
// rows left behind by a save would fail the comparison.
QString footerRows()
{
    return shopDb->scalar(QStringLiteral("select group_concat(票尾, '|') from 票尾")).toString();
}

// The button is found by its object name, "<group name>_<index>". It is clicked six pixels in,
// near its indicator, and must then be checked.
void pick(QGroupBox *group, int index)
{
    auto *b = group->findChild<QRadioButton *>(group->objectName() + QLatin1Char('_') + QString::number(index));
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    QVERIFY(b->isChecked());
}

// Saves an 8×8 green image under the given name in the program's folder and returns its full path.
// The extension of the name decides the image format.
QString picture(TestProgram &program, const char *name)
{
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::green);
    const QString path = program.path(QString::fromLatin1(name));
    img.save(path);
    return path;
}

// WindowText is the role the labels' colour is read from. The tool bar is read with ButtonText
// instead.
QColor textColour(QWidget *w, QPalette::ColorRole role = QPalette::WindowText)
{
    return w->palette().color(role);
}
}  // namespace

// Each test makes its own TestProgram. Message boxes are read back through Msg::records() rather
// than waited on.
class ShopSettingsTest : public QObject
{
    Q_OBJECT
private slots:
    void receiptWindowShowsTheSettings_data()
    {
        // The ini column holds the raw bytes of the settings file. The items column holds one
        // radio index per group, in the order of the groups list built in the test body.
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QList<int>>("items");  // width, preview, sale, exchange, margin
        QTest::addColumn<QString>("copies");
        QTest::addColumn<bool>("loginHint");
        QTest::addColumn<bool>("backupHint");
        // With no settings file, width and preview land on items 0 and 1. The box for each hint
        // starts checked.
        QTest::newRow("defaults") << QByteArray() << QList<int>{0, 1, 0, 0, 0} << "1" << true << true;
        // Every key given a value other than its default: 宽度=120 selects item 2, 预览=是 item 0, 否
        // for both prints item 1, 左边距=2 item 1. Both hints 否 leave their boxes unchecked.
        QTest::newRow("every switch turned")
            << QByteArray("[程序参数]\n宽度=120\n预览=是\n消费打印=否\n兑换打印=否\n左边距=2\n份数=3\n登陆提示=否\n备份提示=否\n")
            << QList<int>{2, 0, 1, 1, 1} << "3" << false << false;
        // 宽度=80 lands on item 1, which the save test writes back as 76. 预览=x lands on item 0 like
        // 是, and 左边距=3 on item 0. 登陆提示=x unchecks its box, while the backup box, with no key,
        // stays checked.
        QTest::newRow("unknown width keeps 76, other texts") << QByteArray("[程序参数]\n宽度=80\n预览=x\n左边距=3\n登陆提示=x\n")
                                                             << QList<int>{1, 0, 0, 0, 0} << "1" << false << true;
    }
    // An empty ini column writes no settings file, so the defaults row reads the settings the way
    // TestProgram starts them. The shown window is then compared against the row's expectations.
    void receiptWindowShowsTheSettings()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QList<int>, items);
        QFETCH(QString, copies);
        QFETCH(bool, loginHint);
        QFETCH(bool, backupHint);
        TestProgram program;
        if (!ini.isEmpty())
            program.writeSettingsFile(ini);
        program.openDatabase();
        ReceiptSettingsWindow w;
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("小票打印及店铺名称设置"));
        // The groups follow the order of the items column: width, preview, sale, exchange, margin.
        const QList<QGroupBox *> groups = {w.paperWidthGroup, w.previewGroup, w.salePrintGroup, w.exchangePrintGroup,
                                           w.leftMarginGroup};
        for (int i = 0; i < groups.size(); ++i)
            QCOMPARE(ShopSettings::choiceIndex(groups[i]), items[i]);
        QCOMPARE(w.copiesEdit->text(), copies);
        QCOMPARE(w.loginHintBox->isChecked(), loginHint);
        QCOMPARE(w.backupHintBox->isChecked(), backupHint);
    }

    void receiptWindowSavesEverything()
    {
        TestProgram program;
        // The file's 80 and old footer must not survive the save. Width is never picked, so it is
        // saved from the item that 80 landed on.
        program.writeSettingsFile("[程序参数]\n宽度=80\n小票尾=旧的尾部\n");
        program.startAsAdministrator();
        // The footer table now differs from the file's 小票尾. The editor must show the table's text.
        shopDb->exec(QStringLiteral("update 票尾 set 票尾='谢谢惠顾'"));
        ReceiptSettingsWindow w;
        w.show();
        // The footer editor shows what receipts print (as after the data
        // initialisation), not the settings file's older copy.
        QCOMPARE(w.footerEdit->toPlainText(), QStringLiteral("谢谢惠顾"));

        // Blanks at both ends must be trimmed. The apostrophe must reach the settings and the
        // window title unchanged.
        w.shopNameEdit->setText(QStringLiteral("  好运'来 "));
        // Only the ends are trimmed. The line break inside the advert is kept.
        w.advertEdit->setPlainText(QStringLiteral(" 欢迎光临\n本周八折 "));
        w.footerEdit->setPlainText(QStringLiteral("欢迎再来，it's ok\n\n电话 123"));
        w.copiesEdit->clear();
        QTest::keyClicks(w.copiesEdit, QStringLiteral("a2x."));  // letters are dropped
        // What is left is saved as typed ("2."), not turned into a number.
        QCOMPARE(w.copiesEdit->text(), QStringLiteral("2."));
        pick(w.previewGroup, 0);
        pick(w.salePrintGroup, 1);
        pick(w.leftMarginGroup, 1);
        w.backupHintBox->setChecked(false);
        w.saveButton->click();

        // A successful save shows exactly one box, which closes by itself. The window then hides.
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records()[0].text, QStringLiteral("保存成功！"));
        QVERIFY(Msg::records()[0].autoClose);
        QVERIFY(!w.isVisible());
        const QList<QPair<const char *, QString>> expected = {
            {"店铺名称", QStringLiteral("好运'来")}, {"广告语", QStringLiteral("欢迎光临\n本周八折")},
            {"小票尾", QStringLiteral("欢迎再来，it's ok\n\n电话 123")}, {"份数", QStringLiteral("2.")},
            {"宽度", QStringLiteral("76")},            {"预览", QStringLiteral("是")},
            {"消费打印", QStringLiteral("否")},        {"兑换打印", QStringLiteral("是")},
            {"左边距", QStringLiteral("2")},           {"登陆提示", QStringLiteral("是")},
            {"备份提示", QStringLiteral("否")},        {"背景", QString()},
        };
        for (const auto &[key, value] : expected)
            QCOMPARE(setting(key), value);
        // The footer goes into the table as one row with its blank middle line, the same text that
        // went into the settings file.
        QCOMPARE(footerRows(), QStringLiteral("欢迎再来，it's ok\n\n电话 123"));
        // The main window follows at once.
        QCOMPARE(mainWindow->windowTitle(), QStringLiteral("好运'来 - 会员积分管理系统V8.1"));
        QCOMPARE(mainWindow->shopNameLabel->text(), QStringLiteral("好运'来"));
        QCOMPARE(mainWindow->advertMarquee->text(), QStringLiteral("欢迎光临\n本周八折"));
        // The next opening shows the lines as typed.
        ReceiptSettingsWindow again;
        again.show();
        QCOMPARE(again.advertEdit->toPlainText(), QStringLiteral("欢迎光临\n本周八折"));
        QCOMPARE(again.footerEdit->toPlainText(), QStringLiteral("欢迎再来，it's ok\n\n电话 123"));
    }

    // A new install: saving only the shop name keeps the footer receipts print.
    void firstSaveKeepsThePrintedFooter()
    {
        TestProgram program;
        program.openDatabase();
        ReceiptSettingsWindow w;
        w.show();
        // The seed row of the footer table fills the editor, since no settings file is written
        // here.
        QCOMPARE(w.footerEdit->toPlainText(), QStringLiteral("谢谢惠顾"));
        w.shopNameEdit->setText(QStringLiteral("好运来"));
        w.saveButton->click();
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records()[0].text, QStringLiteral("保存成功！"));
        QCOMPARE(footerRows(), QStringLiteral("谢谢惠顾"));
        // Saving copies the table's footer into the settings file as well.
        QCOMPARE(setting("小票尾"), QStringLiteral("谢谢惠顾"));

        // A member and a matching sale record, so that Receipt::load finds a sale with number
        // 0000000001 for card A1.
        shopDb->exec(QStringLiteral("insert into 会员卡信息 (会员卡号, 卡类别, 会员姓名, 积分) values ('A1', '普通卡', '张三', 10)"));
        shopDb->exec(QStringLiteral("insert into 流水记录 (编号, 会员卡号, 会员姓名, 增减积分, 增减原因, 消费金额, 日期, 时间, 经手人) "
                                 "values ('0000000001', 'A1', '张三', 10, '会员消费-增加积分', 10, '2026-12-12', '10:00:00', '8888')"));
        const Report::Data data =
            Receipt::load(ReceiptKind::Sale, QStringLiteral("0000000001"), QStringLiteral("A1"), QStringLiteral("好运来"));
        // Builds a sale layout of width 58 and checks its last printed line. That line must be the
        // table's footer.
        const auto layout = Layouts::receipt(ReceiptKind::Sale, 58, true);
        QVERIFY(layout);
        const QStringList texts = Report::build(*layout, data).texts();
        QVERIFY(!texts.isEmpty());
        QCOMPARE(texts.last(), QStringLiteral("谢谢惠顾"));
    }

    void emptyCopiesAreSavedAsOne()
    {
        TestProgram program;
        program.openDatabase();
        ReceiptSettingsWindow w;
        w.show();
        w.shopNameEdit->setText(QStringLiteral("店"));
        // Blanks count as empty. The save writes "1" into both the edit and the file.
        w.copiesEdit->setText(QStringLiteral("  "));
        w.saveButton->click();
        QCOMPARE(w.copiesEdit->text(), QStringLiteral("1"));
        QCOMPARE(setting("份数"), QStringLiteral("1"));
    }

    void emptyShopNameWritesNothing()
    {
        TestProgram program;
        program.openDatabase();
        ReceiptSettingsWindow w;
        w.show();
        // The name is all blanks, so it is empty once trimmed. The save then stops before it
        // writes anything.
        w.shopNameEdit->setText(QStringLiteral("   "));
        w.footerEdit->setPlainText(QStringLiteral("新的尾部"));
        w.saveButton->click();
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records()[0].caption, QStringLiteral("提示"));
        QCOMPARE(Msg::records()[0].text, QStringLiteral("店铺名称不能为空！"));
        QCOMPARE(Msg::records()[0].icon, Msg::Icon::Error);
        QVERIFY(w.isVisible());
        // Neither the footer key nor the table changed, although a new footer was typed.
        QCOMPARE(setting("小票尾"), QStringLiteral("<none>"));
        QCOMPARE(footerRows(), QStringLiteral("谢谢惠顾"));
    }

    // The settings are in the file and the main window shows them; the box
    // says that only the footer is missing, and the window stays for a retry.
    void failedFooterSaysWhatWasSaved()
    {
        TestProgram program;
        program.startAsAdministrator();
        // The trigger aborts every insert into 票尾 with 'disk full'. The settings part of the save
        // goes through, and only the footer part fails.
        shopDb->exec(QStringLiteral("create trigger no_footer before insert on 票尾 begin select raise(abort, 'disk full'); end"));
        ReceiptSettingsWindow w;
        w.show();
        w.shopNameEdit->setText(QStringLiteral("好运来"));
        w.footerEdit->setPlainText(QStringLiteral("新的尾部"));
        w.saveButton->click();
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records()[0].caption, QStringLiteral("提示"));
        // The box first names what was saved and what was not. It ends with SQLite's own message.
        QVERIFY(Msg::records()[0].text.startsWith(
            QStringLiteral("店铺名称、滚动字幕、背景图片、小票打印设置和登陆退出提示已保存，但小票尾部文字没有保存，"
                           "小票仍打印原来的尾部文字！\n")));
        QVERIFY(Msg::records()[0].text.endsWith(QStringLiteral("disk full")));
        QCOMPARE(Msg::records()[0].icon, Msg::Icon::Error);
        QVERIFY(w.isVisible());
        // The delete went back with the failed insert.
        QCOMPARE(footerRows(), QStringLiteral("谢谢惠顾"));
        // The settings file already holds the new footer, and the main window the new name, while
        // the table keeps the old row.
        QCOMPARE(setting("小票尾"), QStringLiteral("新的尾部"));
        QCOMPARE(setting("店铺名称"), QStringLiteral("好运来"));
        QCOMPARE(mainWindow->shopNameLabel->text(), QStringLiteral("好运来"));

        // Once the database takes it, a second save brings the footer.
        shopDb->exec(QStringLiteral("drop trigger no_footer"));
        // Pressed again without retyping: the window kept its text, so the footer reaches the
        // table.
        w.saveButton->click();
        QCOMPARE(Msg::records().size(), 2);
        QCOMPARE(Msg::records()[1].text, QStringLiteral("保存成功！"));
        QCOMPARE(footerRows(), QStringLiteral("新的尾部"));
    }

    // Both windows write their keys in one replacement of the file: a disk
    // that fills part-way, or a file that cannot be read, leaves every key
    // as it was, as the box says, and the main window too.
    void settingsWindowsChangeNoKeyWhenTheFileCannotBeWritten_data()
    {
        QTest::addColumn<bool>("receiptWindow");
        // Instead of a full disk, the settings file is replaced by a folder.
        QTest::addColumn<bool>("unreadable");
        QTest::newRow("receipt window, disk full part-way") << true << false;
        QTest::newRow("appearance window, disk full part-way") << false << false;
        QTest::newRow("receipt window, file unreadable") << true << true;
        QTest::newRow("appearance window, file unreadable") << false << true;
    }
    void settingsWindowsChangeNoKeyWhenTheFileCannotBeWritten()
    {
        QFETCH(bool, receiptWindow);
        QFETCH(bool, unreadable);
        TestProgram program;
        // The file's exact bytes, compared again at the end when it was not replaced by a folder.
        const QByteArray before = "[程序参数]\n店铺名称=旧店\n广告语=旧字幕\n中部文字颜色=255\n工具文字颜色=65280\n";
        program.writeSettingsFile(before);
        program.startAsAdministrator();
        const QString file = program.path(QStringLiteral("myini.ini"));
        if (unreadable) {
            // A folder in its place: nobody can read it, root included.
            QVERIFY(QFile::remove(file));
            QVERIFY(QDir().mkpath(file + QStringLiteral("/inside")));
        }
        // The title before the save. It must come back unchanged, because neither window may apply
        // a name it could not store.
        const QString title = mainWindow->windowTitle();
        QString text;
        {
            // Room for the first keys of the same length, not for the rest.
            const FullDisk disk(unreadable ? ~0UL : before.size() + 4);
            if (receiptWindow) {
                ReceiptSettingsWindow w;
                w.show();
                w.shopNameEdit->setText(QStringLiteral("新店"));
                w.advertEdit->setPlainText(QStringLiteral("新字幕"));
                w.saveButton->click();
                QVERIFY(w.isVisible());
                // The receipt window puts "保存失败！" and a line break before the settings error. The
                // appearance window shows the error alone, under the caption 错误.
                text = QStringLiteral("保存失败！\n");
            } else {
                auto *w = runWindow<ShopAppearanceWindow>("shopAppearanceWindow");
                w->show();
                w->advertEdit->setText(QStringLiteral("新字幕"));
                w->shopNameEdit->setText(QStringLiteral("新店"));
                w->okButton->click();
                QVERIFY(w->isVisible());
                // The appearance window belongs to the main window and stays after a failed save,
                // so it is closed here.
                w->close();
            }
        }
        text += unreadable ? Settings::Unreadable : Settings::WriteFailed;
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records()[0].caption, receiptWindow ? QStringLiteral("提示") : QStringLiteral("错误"));
        QCOMPARE(Msg::records()[0].text, text);
        QCOMPARE(Msg::records()[0].icon, Msg::Icon::Error);
        QVERIFY(text.endsWith(unreadable ? QStringLiteral("本次设置没有保存！请检查该文件后再试。")
                                         : QStringLiteral("原来的设置没有改变！")));
        if (unreadable) {
            // The folder is still in place after the save, and it is removed for the program's
            // cleanup.
            QVERIFY(QFileInfo(file).isDir());
            QVERIFY(QDir(file).removeRecursively());
        } else {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            // After a failed write, the file holds the same bytes as before.
            QCOMPARE(f.readAll(), before);
        }
        QCOMPARE(mainWindow->windowTitle(), title);
        QCOMPARE(footerRows(), QStringLiteral("谢谢惠顾"));
    }

    void memosTakeAtMost250Characters()
    {
        TestProgram program;
        program.openDatabase();
        ReceiptSettingsWindow w;
        w.show();
        // Text set by code is cut to 250 characters as well, not only typed text.
        w.footerEdit->setPlainText(QString(300, QLatin1Char('x')));
        QCOMPARE(w.footerEdit->toPlainText().size(), 250);
        w.advertEdit->setPlainText(QString(249, QLatin1Char('y')));
        // 249 + 2 typed characters would make 251. The second z is dropped and 250 remain.
        QTest::keyClicks(w.advertEdit, QStringLiteral("zz"));
        QCOMPARE(w.advertEdit->toPlainText().size(), 250);
    }

    void enterMovesThroughTheFields()
    {
        TestProgram program;
        program.openDatabase();
        ReceiptSettingsWindow w;
        w.show();
        // Focus is only reliable once the window is active, and the shop name edit must hold it
        // first.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QVERIFY(w.shopNameEdit->hasFocus());
        // Each pair: Return in the first widget moves focus to the second. From the picture edit,
        // focus goes to the first paper-width button. The footer edit is entered by setFocus, not
        // reached by Return.
        const QList<QPair<QWidget *, QWidget *>> steps = {
            {w.shopNameEdit, w.advertEdit},
            {w.advertEdit, w.pictureEdit},
            {w.pictureEdit, w.paperWidthGroup->findChild<QRadioButton *>(QStringLiteral("paperWidthGroup_0"))},
            {w.footerEdit, w.copiesEdit},
            {w.copiesEdit, w.saveButton},
        };
        for (const auto &[from, to] : steps) {
            from->setFocus();
            QTest::keyClick(from, Qt::Key_Return);
            QVERIFY2(to->hasFocus(), qPrintable(from->objectName()));
        }
        // Return in the advert edit moves on rather than inserting a line break.
        QVERIFY(w.advertEdit->toPlainText().isEmpty());  // no line break typed
        QVERIFY(Msg::records().isEmpty());           // save focused, not pressed
    }

    void testReceiptOfTheChosenWidth()
    {
        TestProgram program;
        program.openDatabase();
        ReceiptSettingsWindow w;
        w.show();
        // The name is never saved. The test receipt must still show it, so it is built from what
        // the window holds.
        w.shopNameEdit->setText(QStringLiteral("未保存的店名"));
        // Paper width item 2 gives a 115-wide page.
        pick(w.paperWidthGroup, 2);
        w.testPrintButton->click();
        QCOMPARE(program.printer().previewed.size(), 1);
        QCOMPARE(program.printer().previewed[0].paper.width(), 115.0);
        QVERIFY(program.printer().previewed[0].texts().contains(QStringLiteral("未保存的店名")));
        // Only a preview is made. Nothing goes to the printer.
        QVERIFY(program.printer().printed.isEmpty());
    }

    void browsedPictureStaysAfterLeaving()
    {
        TestProgram program;
        program.startAsAdministrator();
        QVERIFY(mainWindow->backgroundImage->isHidden());  // no picture in the test folder
        const QString file = picture(program, "shop.png");
        ReceiptSettingsWindow w;
        w.show();
        // The file dialog is replaced with a lambda that returns the picture's path.
        w.pictureDialog = [&](QWidget *) { return file; };
        w.pictureButton->click();
        QCOMPARE(w.pictureEdit->text(), file);
        // Choosing a picture writes 背景 and shows the background at once, before any save.
        QCOMPARE(setting("背景"), file);
        QVERIFY(!mainWindow->backgroundImage->isHidden());
        // Leaving with exit, and no save, keeps the picture both in the file and on the main
        // window.
        w.exitButton->click();
        QVERIFY(!w.isVisible());
        QCOMPARE(setting("背景"), file);
        QVERIFY(!mainWindow->backgroundImage->isHidden());

        // A cancelled dialog still applies the typed path: an unreadable
        // picture hides the background without a word.
        ReceiptSettingsWindow again;
        again.show();
        QCOMPARE(again.pictureEdit->text(), file);
        // An empty string from the dialog stands for a cancel.
        again.pictureDialog = [](QWidget *) { return QString(); };
        again.pictureEdit->setText(program.path(QStringLiteral("missing.jpg")));
        again.pictureButton->click();
        QCOMPARE(setting("背景"), program.path(QStringLiteral("missing.jpg")));
        QVERIFY(mainWindow->backgroundImage->isHidden());
        QVERIFY(Msg::records().isEmpty());
    }

    void menuItemMakesAFreshWindowEachTime()
    {
        TestProgram program;
        program.startAsAdministrator();
        for (const QString &shopName : {QStringLiteral("第一次"), QStringLiteral("第二次")}) {
            // The name is written straight to the settings before each opening. The window must
            // show the current one.
            Settings::write(QStringLiteral("店铺名称"), shopName);
            QString shown;
            bool modal = false;
            // The menu click runs the window modally and does not return until it closes. This
            // timer fires inside that loop, reads the window and closes it.
            QTimer::singleShot(0, [&] {
                auto *w = qobject_cast<ReceiptSettingsWindow *>(QApplication::activeModalWidget());
                QVERIFY(w);
                modal = true;
                shown = w->shopNameEdit->text();
                w->exitButton->click();
            });
            mainWindow->click(QStringLiteral("receiptSettingsItem"));
            QVERIFY(modal);
            QCOMPARE(shown, shopName);
            // After the click returns, no window of that name is left. The next click therefore
            // builds a new one.
            QVERIFY(!runWindow<ReceiptSettingsWindow>("receiptSettingsWindow"));  // freed after use
        }
    }

    // A shop name with a line break shows both lines in the middle of the
    // main window; the last line stands where a one-line name does, clear of
    // the title.
    void twoLineShopNameShowsBothLines()
    {
        TestProgram program;
        program.startAsAdministrator();
        // A fixed size makes the two names' geometries comparable.
        mainWindow->resize(1024, 768);
        QLabel *label = mainWindow->shopNameLabel;
        QList<int> bottoms;
        for (const QString &name : {QStringLiteral("好运来超市"), QStringLiteral("好运来超市\n幸福路二店")}) {
            QVERIFY(Settings::write(QStringLiteral("店铺名称"), name));
            // Reapplies the settings just written, without a new main window.
            mainWindow->applySettings();
            QCOMPARE(label->text(), name);
            QVERIFY(label->geometry().bottom() < mainWindow->titleLabel->geometry().top());
            bottoms << label->geometry().bottom();
        }
        // The two-line name ends at the same bottom as the one-line name.
        QCOMPARE(bottoms.at(1), bottoms.at(0));
        // The label is at least as tall as its size hint, so neither line is cut off.
        QVERIFY(label->height() >= label->sizeHint().height());
    }

    void appearanceWindowAppliesAtOnce_data()
    {
        // The colours are settings numbers of the form red + 256·green + 65536·blue. For example,
        // 255 is red, 65280 is green, and 16711680 (255·65536) is blue.
        QTest::addColumn<int>("show");           // showCentreGroup item
        QTest::addColumn<QString>("centre");     // typed middle colour
        QTest::addColumn<QString>("tool");       // typed tool-bar colour
        QTest::addColumn<QColor>("labelColour");
        QTest::addColumn<bool>("labelsVisible");
        QTest::addColumn<QColor>("toolColour");
        // Before each row: labels red and hidden, tool bar green.
        QTest::newRow("show, new colours") << 0 << "16711680" << "65280" << QColor(0, 0, 255) << true
                                           << QColor(0, 255, 0);
        // Hiding the labels still stores and applies a valid colour: both the labels and the tool
        // bar turn red.
        QTest::newRow("hide with a valid colour") << 1 << "255" << "255" << QColor(255, 0, 0) << false
                                                  << QColor(255, 0, 0);
    }
    void appearanceWindowAppliesAtOnce()
    {
        QFETCH(int, show);
        QFETCH(QString, centre);
        QFETCH(QString, tool);
        QFETCH(QColor, labelColour);
        QFETCH(bool, labelsVisible);
        QFETCH(QColor, toolColour);
        TestProgram program;
        program.writeSettingsFile("[程序参数]\n中部文字颜色=255\n显示中部文字=否\n工具文字颜色=65280\n广告语=旧\n");
        program.startAsAdministrator();
        // The appearance window is made by the main window, so it is found by name rather than
        // built here.
        auto *w = runWindow<ShopAppearanceWindow>("shopAppearanceWindow");
        QVERIFY(w);
        w->show();
        QCOMPARE(w->windowTitle(), QStringLiteral("修改店铺名称、背景图片、滚动字幕"));
        QCOMPARE(w->centreColourEdit->text(), QStringLiteral("255"));
        QCOMPARE(w->toolBarColourEdit->text(), QStringLiteral("65280"));
        QCOMPARE(w->advertEdit->text(), QStringLiteral("旧"));
        // 显示中部文字=否 in the file lands on item 1.
        QCOMPARE(ShopSettings::choiceIndex(w->showCentreGroup), 1);

        const QString file = picture(program, "bg.png");
        w->pictureDialog = [&](QWidget *) { return file; };
        // The picture comes from the replaced dialog. The edits are then filled with padded text.
        w->pictureButton->click();
        w->shopNameEdit->setText(QStringLiteral(" 好运来 "));
        w->advertEdit->setText(QStringLiteral(" 新字幕"));
        w->centreColourEdit->setText(centre);
        w->toolBarColourEdit->setText(tool);
        pick(w->showCentreGroup, show);
        w->okButton->click();

        QVERIFY(!w->isVisible());
        QVERIFY(Msg::records().isEmpty());
        // Written as typed (the settings file keeps no blanks at the ends).
        QCOMPARE(setting("店铺名称"), QStringLiteral("好运来"));
        QCOMPARE(setting("广告语"), QStringLiteral("新字幕"));
        QCOMPARE(setting("中部文字颜色"), centre);
        QCOMPARE(setting("工具文字颜色"), tool);
        QCOMPARE(setting("背景"), file);
        // Item 0 writes 是 and item 1 writes 否.
        QCOMPARE(setting("显示中部文字"), show == 0 ? QStringLiteral("是") : QStringLiteral("否"));
        QCOMPARE(mainWindow->windowTitle(), QStringLiteral("好运来 - 会员积分管理系统V8.1"));
        QCOMPARE(mainWindow->shopNameLabel->text(), QStringLiteral("好运来"));
        QCOMPARE(mainWindow->advertMarquee->text(), QStringLiteral("新字幕"));
        QVERIFY(!mainWindow->backgroundImage->isHidden());
        QCOMPARE(textColour(mainWindow->shopNameLabel), labelColour);
        QCOMPARE(textColour(mainWindow->titleLabel), labelColour);
        QCOMPARE(!mainWindow->shopNameLabel->isHidden(), labelsVisible);
        QCOMPARE(!mainWindow->titleLabel->isHidden(), labelsVisible);
        // The tool bar's colour is read from its ButtonText role.
        QCOMPARE(textColour(mainWindow->toolBar, QPalette::ButtonText), toolColour);
    }

    void appearanceWindowNeedsBothColours()
    {
        TestProgram program;
        program.startAsAdministrator();
        auto *w = runWindow<ShopAppearanceWindow>("shopAppearanceWindow");
        w->show();
        w->shopNameEdit->setText(QStringLiteral("好运来"));
        // The centre colour is all blanks. OK must refuse it before writing anything, including
        // the shop name.
        w->centreColourEdit->setText(QStringLiteral("  "));
        w->okButton->click();
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records()[0].caption, QStringLiteral("提示"));
        QCOMPARE(Msg::records()[0].text, QStringLiteral("请您选择颜色!"));
        QCOMPARE(Msg::records()[0].icon, Msg::Icon::Error);
        QVERIFY(w->isVisible());
        QCOMPARE(setting("店铺名称"), QStringLiteral("<none>"));
        w->close();
    }

    // A colour typed as text (or out of range) is refused and the stored
    // colours stay, in the file and on the main window.
    void appearanceWindowRefusesTextAsColour_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("centre");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("focus");
        // The blank in " blue" is trimmed before the text is quoted in the box.
        QTest::newRow("tool bar") << " blue" << "255" << "软件工具栏文字颜色“blue”不是颜色，请点“...”按钮选择颜色！"
                                  << "toolBarColourEdit";
        // 16777216 is one more than 16777215, the largest red + 256·green + 65536·blue. It is
        // refused as out of range.
        QTest::newRow("middle text") << "65280" << "16777216"
                                     << "图片中部文字颜色“16777216”不是颜色，请点“...”按钮选择颜色！" << "centreColourEdit";
        // A negative number is refused like text.
        QTest::newRow("negative") << "-1" << "255" << "软件工具栏文字颜色“-1”不是颜色，请点“...”按钮选择颜色！"
                                  << "toolBarColourEdit";
    }
    void appearanceWindowRefusesTextAsColour()
    {
        QFETCH(QString, tool);
        QFETCH(QString, centre);
        QFETCH(QString, text);
        QFETCH(QString, focus);
        TestProgram program;
        program.writeSettingsFile("[程序参数]\n中部文字颜色=255\n工具文字颜色=65280\n店铺名称=旧店\n");
        program.startAsAdministrator();
        auto *w = runWindow<ShopAppearanceWindow>("shopAppearanceWindow");
        w->show();
        // The window must be active for the focus check below to mean anything.
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->shopNameEdit->setText(QStringLiteral("新店"));
        w->toolBarColourEdit->setText(tool);
        w->centreColourEdit->setText(centre);
        w->okButton->click();
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records()[0].caption, QStringLiteral("提示"));
        QCOMPARE(Msg::records()[0].text, text);
        QCOMPARE(Msg::records()[0].icon, Msg::Icon::Error);
        QVERIFY(w->isVisible());
        // Focus moves to the edit that holds the refused colour.
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        QCOMPARE(setting("工具文字颜色"), QStringLiteral("65280"));
        QCOMPARE(setting("中部文字颜色"), QStringLiteral("255"));
        QCOMPARE(setting("店铺名称"), QStringLiteral("旧店"));
        // The main window keeps the file's colours: 255 is red and 65280 is green.
        QCOMPARE(textColour(mainWindow->shopNameLabel), QColor(255, 0, 0));
        QCOMPARE(textColour(mainWindow->toolBar, QPalette::ButtonText), QColor(0, 255, 0));
        w->close();
    }

    void colourButtonsWriteTheSettingNumber()
    {
        TestProgram program;
        program.startAsAdministrator();
        auto *w = runWindow<ShopAppearanceWindow>("shopAppearanceWindow");
        w->show();
        QColor offered;
        // Records the colour the dialog is offered and answers with red 0x12, green 0x34, blue
        // 0x56.
        w->colourDialog = [&](QWidget *, const QColor &initial) {
            offered = initial;
            return std::optional<QColor>(QColor(0x12, 0x34, 0x56));
        };
        w->toolBarColourButton->click();
        QCOMPARE(offered, QColor(0, 0, 160));  // the default 10485760
        // The answer is written as 0x12 + 256·0x34 + 65536·0x56 = 0x563412 = 5649426.
        QCOMPARE(w->toolBarColourEdit->text(), QString::number(0x563412));
        w->centreColourButton->click();
        // The centre button offers the centre's own stored default, blue, not the colour just
        // chosen for the tool bar.
        QCOMPARE(offered, QColor(0, 0, 255));
        QCOMPARE(w->centreColourEdit->text(), QString::number(0x563412));
        w->colourDialog = [](QWidget *, const QColor &) { return std::optional<QColor>(); };
        w->centreColourButton->click();  // cancelled: unchanged
        QCOMPARE(w->centreColourEdit->text(), QString::number(0x563412));
        w->close();
    }

    void aboutBoxClosesOnAnyClick_data()
    {
        QTest::addColumn<QString>("target");
        // Each row names the widget clicked: the window itself, its picture, or one of its two
        // labels.
        QTest::newRow("form") << "aboutWindow";
        QTest::newRow("picture") << "cardImage";
        QTest::newRow("name") << "programNameLabel";
        QTest::newRow("version") << "versionLabel";
    }
    void aboutBoxClosesOnAnyClick()
    {
        QFETCH(QString, target);
        TestProgram program;
        program.startAsAdministrator();
        bool wasModal = false;
        // The menu click runs the box modally. This timer fires inside its loop.
        QTimer::singleShot(0, [&] {
            auto *w = qobject_cast<AboutWindow *>(QApplication::activeModalWidget());
            QVERIFY(w);
            wasModal = true;
            QCOMPARE(w->windowTitle(), QStringLiteral("关于本系统"));
            QCOMPARE(w->programNameLabel->text(), QStringLiteral("会员积分管理系统"));
            QCOMPARE(w->versionLabel->text(), QStringLiteral("程序版本：8.1"));
            QWidget *t = target == QLatin1String("aboutWindow") ? w : w->findChild<QWidget *>(target);
            // One click near the top-left corner of the target must hide the box.
            QTest::mouseClick(t, Qt::LeftButton, {}, QPoint(2, 2));
            QVERIFY(!w->isVisible());
        });
        mainWindow->click(QStringLiteral("aboutItem"));
        // The timer ran, so the box was the active modal widget.
        QVERIFY(wasModal);
    }
};

QTEST_MAIN(ShopSettingsTest)
#include "tst_shopsettings.moc"
