// Every window on a 1024×768 screen: each fits the screen, no visible input
// is squeezed below its own size hint, and no button or input lies outside
// its window; the main window keeps every tool button on the bar; work
// windows open filling the work area. And Enter on a focused button presses it.
#include "app/receiptsettingswindow.h"
#include "app/lockwindow.h"
#include "app/loginwindow.h"
#include "app/mainwindow.h"
#include "app/registry.h"
#include "data/shopdatabase.h"
#include "members/lookuppanel.h"
#include "platform/inifile.h"
#include "platform/msgbox.h"
#include "points/salewindow.h"
#include "tests/support/fixture.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryFile>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

namespace {
const QSize Screen(1024, 768);

bool insideItemView(const QWidget *w, const QWidget *window)
{
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QAbstractItemView *>(p))
            return true;
    return false;
}

QString describe(const QWidget *w)
{
    QString name = w->objectName();
    if (name.isEmpty()) {
        if (const auto *b = qobject_cast<const QAbstractButton *>(w))
            name = b->text();
    }
    return QStringLiteral("%1 %2 %3x%4").arg(QString::fromLatin1(w->metaObject()->className()), name)
        .arg(w->width()).arg(w->height());
}

// What is wrong with the inputs and buttons of one shown window.
QStringList faultsOf(QWidget *window)
{
    QStringList faults;
    const QRect screen(QPoint(0, 0), Screen);
    if (window->isWindow() && !screen.contains(window->frameGeometry()))
        faults << QStringLiteral("window %1 does not fit the screen: %2,%3 %4x%5")
                      .arg(window->objectName()).arg(window->frameGeometry().x()).arg(window->frameGeometry().y())
                      .arg(window->frameGeometry().width()).arg(window->frameGeometry().height());
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisible() || w->window() != window->window() || insideItemView(w, window))
            continue;
        // Notes and hints that wrap show their last line.
        if (const auto *l = qobject_cast<const QLabel *>(w); l && l->wordWrap() && l->height() < l->heightForWidth(l->width()))
            faults << QStringLiteral("%1 cut: %2 of its %3 pixels shown").arg(describe(w)).arg(l->height()).arg(l->heightForWidth(l->width()));
        const bool input = qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) ||
                           qobject_cast<QAbstractSpinBox *>(w);
        const bool button = qobject_cast<QPushButton *>(w) || qobject_cast<QToolButton *>(w);
        if (!input && !button)
            continue;
        // Inner editors of combo and date boxes are measured with their box.
        if (qobject_cast<QLineEdit *>(w) && (qobject_cast<QComboBox *>(w->parentWidget()) ||
                                              qobject_cast<QAbstractSpinBox *>(w->parentWidget())))
            continue;
        if (input) {
            const QSize hint = w->sizeHint();
            if (w->width() < hint.width() || w->height() < hint.height())
                faults << QStringLiteral("%1 smaller than its hint %2x%3").arg(describe(w)).arg(hint.width()).arg(hint.height());
        }
        // Inside the window and inside every box that holds it.
        QRect r = w->rect();
        for (QWidget *p = w; p != window; p = p->parentWidget()) {
            r.translate(p->pos());
            const QRect room = p->parentWidget()->rect();
            if (!room.contains(r)) {
                faults << QStringLiteral("%1 outside %2").arg(describe(w), describe(p->parentWidget()));
                break;
            }
        }
    }
    return faults;
}

void showAndSettle(QWidget *w)
{
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QApplication::processEvents();
}

// A size change climbs one box a round of the event loop: enough rounds
// for the deepest window.
void settleLayouts()
{
    for (int round = 0; round < 20; ++round)
        QApplication::processEvents();
}

// Opens a work window filling the main window on the 1024×768 screen,
// below a title bar of 30 pixels as a window manager draws one (this
// screen has none).
QWidget *openWorkWindow(const char *item)
{
    mainWindow->setGeometry(QGuiApplication::primaryScreen()->availableGeometry().adjusted(0, 30, 0, 0));
    showAndSettle(mainWindow);
    mainWindow->click(QString::fromLatin1(item));
    settleLayouts();
    QMdiSubWindow *sub = mainWindow->mdiArea()->activeSubWindow();
    return sub ? sub->widget() : nullptr;
}

// What of a line grid is cut: a title narrower than the title's text, a
// name column narrower than the text its first line holds, columns that
// run past the grid's width.
QStringList cutsOf(QTableWidget *grid, int nameColumn)
{
    QStringList cuts;
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->columnWidth(c) < grid->horizontalHeader()->sectionSizeHint(c))
            cuts << QStringLiteral("title %1 cut: %2 of %3 pixels")
                        .arg(grid->horizontalHeaderItem(c)->text())
                        .arg(grid->columnWidth(c))
                        .arg(grid->horizontalHeader()->sectionSizeHint(c));
    // The width the cells of the lines in view need, as the grid measures it.
    const int needed = static_cast<const QAbstractItemView *>(grid)->sizeHintForColumn(nameColumn);
    if (grid->columnWidth(nameColumn) < needed)
        cuts << QStringLiteral("name %1 cut: %2 of %3 pixels")
                    .arg(grid->item(0, nameColumn)->text())
                    .arg(grid->columnWidth(nameColumn))
                    .arg(needed);
    if (grid->horizontalHeader()->length() > grid->viewport()->width())
        cuts << QStringLiteral("columns %1 pixels wide in a grid of %2")
                    .arg(grid->horizontalHeader()->length())
                    .arg(grid->viewport()->width());
    return cuts;
}
}  // namespace

class WindowSizesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), Screen);
    }

    void everyWindowFitsAndShowsItsInputsWhole()
    {
        TestProgram program;
        program.startAsAdministrator();
        mainWindow->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        showAndSettle(mainWindow);
        QStringList faults;

        // Every tool button on the bar, 暂时离开 and 退出 included.
        for (const char *name : {"saleButton", "returnButton", "exchangeButton", "memberListButton",
                                 "memberInfoButton", "helpButton", "lockButton", "exitButton"}) {
            QToolButton *b = mainWindow->toolButton(QString::fromLatin1(name));
            if (!b->isVisible() || !mainWindow->toolBar->rect().contains(b->geometry()))
                faults << QStringLiteral("tool button %1 not on the bar").arg(b->text());
        }

        // The work windows, each filling the work area.
        for (const char *item : {"memberListItem", "memberStatisticsItem", "saleItem", "returnItem", "exchangeItem", "ledgerHistoryItem", "consumptionHistoryItem"}) {
            mainWindow->click(QString::fromLatin1(item));
            QApplication::processEvents();
            QMdiSubWindow *sub = mainWindow->mdiArea()->activeSubWindow();
            QVERIFY2(sub && sub->windowTitle() == childWindowCaption(QString::fromLatin1(item)), item);
            if (!sub->isMaximized())
                faults << sub->windowTitle() + QStringLiteral(" opens not maximised");
            const QSize room = mainWindow->mdiArea()->viewport()->size();
            if (sub->widget()->width() > room.width() || sub->widget()->height() > room.height())
                faults << sub->windowTitle() + QStringLiteral(" larger than the work area");
            for (const QString &f : faultsOf(sub->widget()))
                faults << sub->windowTitle() + QStringLiteral(": ") + f;
        }
        // Brought forward again after the others opened, each is still maximised.
        for (const char *item : {"memberListItem", "saleItem", "exchangeItem"}) {
            mainWindow->click(QString::fromLatin1(item));
            QApplication::processEvents();
            QMdiSubWindow *sub = mainWindow->mdiArea()->activeSubWindow();
            if (!sub->isMaximized())
                faults << sub->windowTitle() + QStringLiteral(" no longer maximised");
        }

        // The dialogs: those that live for the run and those made at each use.
        QList<QWidget *> dialogs = Registry::runWindows();
        auto *lock = new LockWindow;
        auto *receipt = new ReceiptSettingsWindow;
        auto *login = new LoginWindow;
        dialogs << lock << receipt << login;
        for (QWidget *d : std::as_const(dialogs)) {
            showAndSettle(d);
            for (const QString &f : faultsOf(d))
                faults << d->windowTitle() + QStringLiteral(": ") + f;
            d->hide();
            QApplication::processEvents();
        }
        delete login;
        delete receipt;
        delete lock;
        if (!faults.isEmpty())
            qWarning().noquote() << faults.join(QLatin1Char('\n'));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // At the counter the goods or gift name is the column the cashier
    // reads: a name of ten characters shows whole, and so does every title
    // and every input and note of the window.
    void counterGridsShowNameAndTitles_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("grid");
        QTest::newRow("sale") << "saleItem" << "goodsGrid";
        QTest::newRow("return") << "returnItem" << "goodsGrid";
        QTest::newRow("exchange") << "exchangeItem" << "giftGrid";
    }
    void counterGridsShowNameAndTitles()
    {
        QFETCH(QString, item);
        QFETCH(QString, grid);
        TestProgram program;
        program.startAsAdministrator();
        QWidget *w = openWorkWindow(qPrintable(item));
        QVERIFY(w);
        auto *lines = w->findChild<QTableWidget *>(grid);
        QVERIFY(lines);
        lines->item(0, 1)->setText(QStringLiteral("红烧牛肉面加大份装五"));
        const QStringList cuts = cutsOf(lines, 1) + faultsOf(w);
        QVERIFY2(cuts.isEmpty(), qPrintable(cuts.join(QLatin1Char('\n'))));
    }

    // The change under the cash shows whatever the cashier types within
    // the bound without widening its box: the goods grid keeps its width and
    // its titles stay whole.
    void changeKeepsTheBoxWidth_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("cash");
        QTest::addColumn<QString>("change");
        QTest::newRow("the biggest cash") << "0" << "999999999999" << "999999999999";
        QTest::newRow("cash with cents") << "0.01" << "999999999999.99" << "999999999999.98";
        QTest::newRow("the biggest amount") << "999999999999.99" << "0" << "-999999999999.99";
        // Beyond cents the change is cut at its room, never wider.
        QTest::newRow("many decimals") << "0.123456789012345" << "0" << "-0.123456789012345";
    }
    void changeKeepsTheBoxWidth()
    {
        QFETCH(QString, amount);
        QFETCH(QString, cash);
        QFETCH(QString, change);
        TestProgram program;
        program.startAsAdministrator();
        auto *sale = qobject_cast<SaleWindow *>(openWorkWindow("saleItem"));
        QVERIFY(sale);
        QWidget *box = sale->cashEdit->parentWidget();
        auto *grid = sale->findChild<QTableWidget *>(QStringLiteral("goodsGrid"));
        const int boxWidth = box->width(), gridWidth = grid->width();
        sale->amountEdit->setText(amount);
        sale->cashEdit->setFocus();
        QTest::keyClicks(sale->cashEdit, cash);
        settleLayouts();
        QCOMPARE(sale->changeLabel->text(), change);
        QCOMPARE(box->width(), boxWidth);
        QCOMPARE(grid->width(), gridWidth);
        QVERIFY(sale->changeLabel->isVisible());
        if (change.size() <= 16)  // money: shown whole
            QVERIFY(sale->changeLabel->contentsRect().width() >=
                    sale->changeLabel->fontMetrics().horizontalAdvance(change));
        const QStringList cuts = cutsOf(grid, 1);
        QVERIFY2(cuts.isEmpty(), qPrintable(cuts.join(QLatin1Char('\n'))));
    }

    // The title bar: the shop name on one line, apart from the program's name.
    void captionShowsShopApartFromProgram_data()
    {
        QTest::addColumn<QString>("shopName");
        QTest::addColumn<QString>("caption");
        QTest::newRow("no shop name") << "" << "会员积分管理系统V8.1";
        QTest::newRow("one line") << "好运来超市" << "好运来超市 - 会员积分管理系统V8.1";
        QTest::newRow("two lines") << "好运来超市\n幸福路二店" << "好运来超市 幸福路二店 - 会员积分管理系统V8.1";
        QTest::newRow("two lines written on Windows") << "好运来超市\r\n幸福路二店"
                                                      << "好运来超市 幸福路二店 - 会员积分管理系统V8.1";
        QTest::newRow("an empty line between") << "好运来超市\n\n幸福路二店" << "好运来超市 幸福路二店 - 会员积分管理系统V8.1";
        QTest::newRow("line breaks only") << "\n" << "会员积分管理系统V8.1";
    }
    void captionShowsShopApartFromProgram()
    {
        QFETCH(QString, shopName);
        QFETCH(QString, caption);
        TestProgram program;
        Settings::write(QStringLiteral("店铺名称"), shopName);
        program.startAsAdministrator();
        QCOMPARE(mainWindow->windowTitle(), caption);
        QCOMPARE(mainWindow->shopNameLabel->text(), QString(shopName).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }

    // A window the user restores keeps the size the user gives it while
    // another work window opens.
    void restoredWorkWindowKeepsItsSize()
    {
        TestProgram program;
        program.startAsAdministrator();
        mainWindow->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        showAndSettle(mainWindow);
        mainWindow->click(QStringLiteral("memberListItem"));
        QMdiSubWindow *list = mainWindow->mdiArea()->activeSubWindow();
        list->showNormal();
        list->setGeometry(10, 10, 700, 500);
        mainWindow->click(QStringLiteral("saleItem"));
        QMdiSubWindow *sale = mainWindow->mdiArea()->activeSubWindow();
        QVERIFY(sale != list);
        QVERIFY(sale->isMaximized());
        // Back in front, the list has the size the user gave it; the sale,
        // brought forward again, is still maximised.
        mainWindow->click(QStringLiteral("memberListItem"));
        QCOMPARE(mainWindow->mdiArea()->activeSubWindow(), list);
        QVERIFY(!list->isMaximized());
        QCOMPARE(list->geometry(), QRect(10, 10, 700, 500));
        mainWindow->click(QStringLiteral("saleItem"));
        QCOMPARE(mainWindow->mdiArea()->activeSubWindow(), sale);
        QVERIFY(sale->isMaximized());
    }

    // A tool button the operator may not use shows the disabled grey, not
    // the shop's colour of the buttons that work.
    void disabledToolButtonsLookDisabled()
    {
        TestProgram program;
        program.openDatabase();
        TestProgram::addOperator(QStringLiteral("0307"), QStringLiteral("收银员"), QString(), {});
        program.startAs(QStringLiteral("0307"));
        QToolButton *sale = mainWindow->toolButton(QStringLiteral("saleButton"));
        QToolButton *help = mainWindow->toolButton(QStringLiteral("helpButton"));
        QVERIFY(!sale->isEnabled() && help->isEnabled());
        const QColor shop = help->palette().color(QPalette::Active, QPalette::ButtonText);
        QCOMPARE(shop, QColor(0, 0, 160));  // the default 工具文字颜色 10485760
        QVERIFY(sale->palette().color(QPalette::Disabled, QPalette::ButtonText) != shop);
        QCOMPARE(sale->palette().color(QPalette::Disabled, QPalette::ButtonText),
                 QApplication::palette(sale).color(QPalette::Disabled, QPalette::ButtonText));
    }

    // The cashier tabs or Enters to 保存 and presses Enter: the sale is stored.
    void enterOnFocusedSaveStoresTheSale()
    {
        TestProgram program;
        Settings::write(QStringLiteral("消费打印"), QStringLiteral("否"));
        program.startAsAdministrator();
        shopDb->exec(QStringLiteral("insert into 卡类别 (卡类别, 积分比例, 自动变卡下限, 自动变卡上限) values ('普通卡', 2, 0, 999)"));
        shopDb->exec(QStringLiteral("insert into 会员卡信息 (会员卡号, 卡类别, 会员姓名, 积分, 起用日期) values "
                                 "('C001', '普通卡', '张三', 10, '2025-01-02'), ('C002', '普通卡', '李四', 5, '2025-01-02')"));
        mainWindow->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        showAndSettle(mainWindow);
        mainWindow->click(QStringLiteral("saleItem"));
        auto *sale = qobject_cast<SaleWindow *>(mainWindow->mdiArea()->activeSubWindow()->widget());
        QVERIFY(sale);
        QApplication::processEvents();
        auto *card = sale->findChild<QLineEdit *>(QStringLiteral("cardNumberEdit"));
        card->setFocus();
        QTest::keyClicks(card, QStringLiteral("C001"));
        QTest::keyClick(card, Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), sale->amountEdit);
        QTest::keyClicks(sale->amountEdit, QStringLiteral("100"));
        QTest::keyClick(sale->amountEdit, Qt::Key_Return);  // to 现金收款
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // to 备注
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // to 保存
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(sale->saveButton));
        QTest::keyClick(sale->saveButton, Qt::Key_Return);
        QCOMPARE(shopDb->scalar(QStringLiteral("select count(*) from 流水记录 where 会员卡号='C001'")).toInt(), 1);
        QCOMPARE(shopDb->scalar(QStringLiteral("select 积分 from 会员卡信息 where 会员卡号='C001'")).toDouble(), 60.0);
        // Nothing else changed.
        QCOMPARE(shopDb->scalar(QStringLiteral("select count(*) from 流水记录")).toInt(), 1);
        QCOMPARE(shopDb->scalar(QStringLiteral("select 积分 from 会员卡信息 where 会员卡号='C002'")).toDouble(), 5.0);
    }
};

int main(int argc, char **argv)
{
    // An offscreen screen of the size shops use.
    QTemporaryFile config(QDir::tempPath() + QStringLiteral("/screen-XXXXXX.json"));
    if (!config.open())
        return 1;
    config.write(R"({"screens":[{"name":"shop","x":0,"y":0,"width":1024,"height":768,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
    config.flush();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName().toLocal8Bit());
    QApplication app(argc, argv);
    WindowSizesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowsizes.moc"
