// Benchmark of a big shop: generates one, then times the windows and look-ups
// of the program against the same statements run through SQLite alone.
//
//   build/bench/huiyuanjifen_bench [--members N] [--ledger N] [--consumption N]
//       [--photos N] [--runs N] [--db FILE] [--only TEXT] [--plans]
//
// --db keeps the generated database in FILE and reuses it on the next run
// (it is made again when the sizes differ). --only runs the rows whose name
// holds TEXT (several: "a|b"). --plans prints EXPLAIN QUERY PLAN of the hot statements.
#include "bench/measure.h"
#include "bench/shopgenerator.h"

#include "data/database.h"
#include "data/serialnumber.h"
#include "data/shopdatabase.h"
#include "app/loginwindow.h"
#include "app/backup.h"
#include "app/mainwindow.h"
#include "app/progresswindow.h"
#include "app/operators.h"
#include "app/registry.h"
#include "app/startup.h"
#include "members/birthdays.h"
#include "members/lookuppanel.h"
#include "members/memberrules.h"
#include "members/photo.h"
#include "platform/clock.h"
#include "platform/desktopsetup.h"
#include "platform/gridexport.h"
#include "platform/historyfilter.h"
#include "platform/msgbox.h"
#include "platform/pinyinorder.h"
#include "platform/programfolder.h"
#include "platform/resultgrid.h"
#include "platform/textutil.h"
#include "points/bonus.h"
#include "points/consumptionhistorywindow.h"
#include "points/exchange.h"
#include "points/giftstock.h"
#include "points/ledgerhistorywindow.h"
#include "points/salesave.h"
#include "points/salewindow.h"
#include "points/undo.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSqlDriver>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QThread>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QSet>
#include <QTimer>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

using Measure::nowMs;

namespace {

struct Options
{
    ShopSize size;
    int runs = 5;
    QString keptDatabase;
    QString only;
    bool plans = false;
    double growGb = 0;  // --grow-gb: the consumption table grown until the file is this big
};

// One line of the table.
struct Result
{
    QString operation;
    double program = -1;  // ms (or MB for the memory rows)
    double raw = -1;      // ms
    double peakMb = 0;    // peak resident size during the runs
    double growthMb = 0;  // largest rise over the size before a run
    QString budget;
    std::optional<bool> met;
    QString note;
};

QList<Result> g_results;
Options g_options;
RawDatabase *g_raw = nullptr;

// --only "a|b": the rows whose name holds a or b.
bool wanted(const QString &operation)
{
    if (g_options.only.isEmpty())
        return true;
    for (const QString &part : g_options.only.split(QLatin1Char('|'), Qt::SkipEmptyParts))
        if (operation.contains(part))
            return true;
    return false;
}

// Times program runs (each returns its own time in ms) and the raw work.
Result timeRow(const QString &operation, int runs, const std::function<double(int run)> &program,
               const std::function<void(int run)> &raw)
{
    Result r;
    r.operation = operation;
    QList<double> times, rawTimes;
    for (int i = 0; i < runs; ++i) {
        Measure::settle(50);
        // Freed memory handed back to the system once, so that the first run
        // shows the row's whole growth. Not before every run: each page the
        // next run took would then fault in again, a cost the program never
        // pays between two look-ups or two key presses (it hands memory back
        // only when a list window closes).
        if (i == 0)
            Measure::trimHeap();
        const double before = Measure::rssMb();
        Measure::resetPeak();
        times << program(i);
        r.peakMb = qMax(r.peakMb, Measure::peakMb());
        r.growthMb = qMax(r.growthMb, Measure::peakMb() - before);
    }
    if (raw) {
        for (int i = 0; i < runs; ++i) {
            // After the same pause as the program's runs: on a virtual machine
            // the first work after an idle spell runs several times slower,
            // which a short operation measured back to back would not show.
            Measure::settle(50);
            const double t = nowMs();
            raw(i);
            rawTimes << nowMs() - t;
        }
        r.raw = Measure::median(rawTimes);
    }
    r.program = Measure::median(times);
    std::fprintf(stderr, "  %s: %.1f ms\n", operation.toUtf8().constData(), r.program);
    return r;
}

void add(Result r, const QString &budget, std::optional<bool> met)
{
    r.budget = budget;
    r.met = met;
    g_results << r;
}

// Time of work the program does synchronously plus what the event loop does
// after it until the window is quiet.
double timed(const std::function<void()> &work, int quietMs = 150)
{
    const double t = nowMs();
    work();
    const double sync = nowMs() - t;
    return sync + Measure::settle(quietMs);
}

QMdiSubWindow *subWindow(const QString &caption)
{
    for (QMdiSubWindow *s : mainWindow->mdiArea()->subWindowList())
        if (s->widget() && s->widget()->windowTitle() == caption)
            return s;
    return nullptr;
}

void closeChild(const QString &caption)
{
    if (QMdiSubWindow *s = subWindow(caption)) {
        s->close();
        Measure::settle(50);
        // The closed window deletes itself once control is back in the event
        // loop, which the bench never returns to: without this, every closed
        // window would stay, its grid still showing the shared rows.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

QWidget *openChild(const QString &item, const QString &caption)
{
    if (!subWindow(caption)) {
        mainWindow->click(item);
        Measure::settle(100);
    }
    QMdiSubWindow *s = subWindow(caption);
    return s ? s->widget() : nullptr;
}

// Closes the work window and times its opening from the menu.
double reopenChild(const QString &item, const QString &caption)
{
    closeChild(caption);
    Measure::trimHeap();
    return timed([&] { mainWindow->click(item); }, 300);
}

template <class W>
W *child(QWidget *w, const char *name)
{
    W *found = w ? w->findChild<W *>(QString::fromLatin1(name)) : nullptr;
    if (!found)
        std::fprintf(stderr, "bench: no control %s\n", name);
    return found;
}

QPushButton *buttonWithText(QWidget *w, const QString &text)
{
    for (QPushButton *b : w->findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// A click on the column title with this text, as the mouse makes it. A
// sorted column shows its direction after the text ("会员姓名 ▲"); each click
// sorts the other way round, and the title must show the new direction.
bool clickTitle(QWidget *w, const QString &title)
{
    for (QTableView *v : w->findChildren<QTableView *>()) {
        QHeaderView *h = v->horizontalHeader();
        if (!v->isVisible() || !v->model())
            continue;
        for (int c = 0; c < h->count(); ++c) {
            const QString shown = v->model()->headerData(c, Qt::Horizontal).toString();
            if (shown != title && !shown.startsWith(title + QStringLiteral(" ▲")) && !shown.startsWith(title + QStringLiteral(" ▼")))
                continue;
            v->scrollTo(v->model()->index(0, c));
            const QPoint at(h->sectionViewportPosition(c) + h->sectionSize(c) / 2, h->height() / 2);
            QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
            const QString after = v->model()->headerData(c, Qt::Horizontal).toString();
            if (after == shown || after == title) {
                std::fprintf(stderr, "bench: the click on the title %s did not sort\n", qPrintable(title));
                return false;
            }
            return true;
        }
    }
    std::fprintf(stderr, "bench: no column title %s\n", qPrintable(title));
    return false;
}

// A click on a drop-down's arrow, which opens its list (a click on the text
// of an editable one only places the cursor).
void pressArrow(QComboBox *box)
{
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    option.subControls = QStyle::SC_All;
    const QRect arrow = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box);
    QTest::mousePress(box, Qt::LeftButton, {}, arrow.center());
    QTest::mouseRelease(box, Qt::LeftButton, {}, arrow.center());
}

// Typing as an operator does: keys for ASCII, the input method's commit
// for Chinese.
void type(QWidget *w, const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClick(w, char(c.unicode()));
        } else {
            QInputMethodEvent e;
            e.setCommitString(QString(c));
            QApplication::sendEvent(w, &e);
        }
    }
}

// Runs trigger, which opens a modal window; once that window has painted,
// runs inside on it and closes it.
void whenPainted(const QString &objectName, const std::function<void(QDialog *)> &inside,
                 const std::function<void()> &trigger)
{
    struct Hook : QObject
    {
        QString name;
        std::function<void(QDialog *)> inside;
        bool fired = false;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (!fired && e->type() == QEvent::Paint && o->objectName() == name) {
                if (auto *d = qobject_cast<QDialog *>(o)) {
                    fired = true;
                    auto fn = inside;
                    QTimer::singleShot(0, d, [d, fn] {
                        fn(d);
                        d->reject();
                    });
                }
            }
            return false;
        }
    } hook;
    hook.name = objectName;
    hook.inside = inside;
    qApp->installEventFilter(&hook);
    trigger();
    qApp->removeEventFilter(&hook);
}

QString dateText(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// The status bar's clock and scrolling advert repaint on their own every
// second and every few milliseconds; a window would never fall quiet and
// their repaints would count as the window's work.
void quietStatusBar()
{
    if (mainWindow && mainWindow->statusBar())
        mainWindow->statusBar()->hide();
}

// The main window after the log-in, without the start-up reminders.
void startMainWindow()
{
    mainWindow = new MainWindow;
    mainWindow->startupTimersEnabled = false;
    loginWindow->acceptOperator(Database::AdministratorCode, QString());
    Registry::createRunWindows();
    mainWindow->showMaximized();
    quietStatusBar();
    Measure::settle(100);
}

// ---------------------------------------------------------------- the rows

// From the start of the program to the log-in window painted, as a shop
// starts it each morning: the data module, the main window, the database
// opened and checked, the log-in filled. Raw: opening the file and reading
// the operators through SQLite alone.
void startupRows()
{
    const QString op = QStringLiteral("start → log-in window shown");
    if (!wanted(op))
        return;
    Result r = timeRow(
        op, g_options.runs,
        [](int) {
            double shownAt = -1;
            const double t0 = nowMs();
            whenPainted(
                QStringLiteral("loginWindow"), [&shownAt](QDialog *) { shownAt = nowMs(); },
                [] {
                    // The log-in is left with 退出: the program ends as it would.
                    if (startProgram())
                        endProgram();
                });
            return shownAt - t0;
        },
        [](int) {
            RawDatabase raw(ShopDatabase::databasePath());
            raw.run(QStringLiteral("select * from 操作员"));
        });
    add(r, QStringLiteral("≤ 500 ms"), r.program <= 500);
}


// ------------------------------------------------- the start with its check

// Drops the file's pages from the system's cache, as on the first start
// after the machine boots.
void evictFromCache(const QString &file)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
    if (fd < 0)
        return;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

// One start through the program's own start-up, as an operator who acts as
// soon as 系统登陆 is painted: atLogin runs then (登陆 or 退出); inCheck,
// when set, once the window of the check of every page has painted. Times
// in ms from the last action: the next window painted, the main window
// painted, the start's end (startProgram returned); -1 where none came.
struct StartTimes
{
    double nextWindow = -1, mainWindow = -1, ended = -1;
    bool checkWindowShown = false;
};

StartTimes startOnce(const std::function<void()> &atLogin, const std::function<void(QWidget *)> &inCheck)
{
    struct Watch : QObject
    {
        std::function<void()> atLogin;
        std::function<void(QWidget *)> inCheck;
        double actedAt = -1, nextAt = -1, mainAt = -1;
        bool loginSeen = false, checkSeen = false;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() != QEvent::Paint || !o->isWidgetType())
                return false;
            QWidget *w = static_cast<QWidget *>(o)->window();
            if (w == loginWindow) {
                if (!loginSeen) {
                    loginSeen = true;
                    // No start-up reminder opens over the main window.
                    if (mainWindow)
                        mainWindow->startupTimersEnabled = false;
                    QTimer::singleShot(0, [this] {
                        actedAt = nowMs();
                        atLogin();
                    });
                }
                return false;
            }
            if (actedAt < 0)
                return false;
            if (nextAt < 0)
                nextAt = nowMs();
            if (w == mainWindow && mainAt < 0)
                mainAt = nowMs();
            if (!checkSeen && w->objectName() == QStringLiteral("fileCheckWindow")) {
                checkSeen = true;
                if (inCheck)
                    QTimer::singleShot(0, w, [this, w] {
                        actedAt = nowMs();
                        inCheck(w);
                    });
            }
            return false;
        }
    } watch;
    watch.atLogin = atLogin;
    watch.inCheck = inCheck;
    qApp->installEventFilter(&watch);
    const bool started = startProgram();
    const double endedAt = nowMs();
    if (started)
        Measure::waitFor([&] { return watch.mainAt > 0; }, 600000);
    qApp->removeEventFilter(&watch);
    if (started)
        endProgram();
    StartTimes t;
    t.checkWindowShown = watch.checkSeen;
    if (watch.nextAt > 0)
        t.nextWindow = watch.nextAt - watch.actedAt;
    if (watch.mainAt > 0)
        t.mainWindow = watch.mainAt - watch.actedAt;
    if (!started)
        t.ended = endedAt - watch.actedAt;
    return t;
}

Result medianRow(const QString &operation, const QList<double> &times)
{
    Result r;
    r.operation = operation;
    r.program = times.isEmpty() ? -1 : Measure::median(times);
    std::fprintf(stderr, "  %s: %.1f ms\n", operation.toUtf8().constData(), r.program);
    return r;
}

// The start run g_options.runs times, each after the same short pause; when
// cold, with the file's pages dropped from the system's cache first.
QList<StartTimes> starts(bool cold, const std::function<void()> &atLogin,
                         const std::function<void(QWidget *)> &inCheck = nullptr)
{
    QList<StartTimes> out;
    for (int i = 0; i < g_options.runs; ++i) {
        Measure::settle(50);
        if (cold)
            evictFromCache(ShopDatabase::databasePath());
        out << startOnce(atLogin, inCheck);
    }
    return out;
}

// 登陆 clicked at once, while the check of every page runs on: until a
// window is painted (the check's own window or the main window), and until
// the main window is painted; then 退出 clicked at once, at the log-in and in
// the check's window. Warm: the file in the system's cache, as during the
// day; cold: not, as at the first start after the machine boots.
void startWithCheckRows()
{
    const QString size = QStringLiteral("%1 MB").arg(QFileInfo(ShopDatabase::databasePath()).size() / 1000000);
    const auto logIn = [] { loginWindow->loginButton->click(); };
    for (const bool cold : {false, true}) {
        const QString how = cold ? QStringLiteral(", file not cached") : QString();
        const QString shownOp = QStringLiteral("登陆 at once → next window painted") + how;
        const QString mainOp = QStringLiteral("登陆 at once → main window painted") + how;
        if (wanted(shownOp) || wanted(mainOp)) {
            QList<double> shown, main;
            int checkWindows = 0;
            for (const StartTimes &t : starts(cold, logIn)) {
                shown << t.nextWindow;
                main << t.mainWindow;
                checkWindows += t.checkWindowShown ? 1 : 0;
            }
            Result r = medianRow(shownOp, shown);
            r.note = size + QStringLiteral(", the check's window in %1 of %2 runs").arg(checkWindows).arg(g_options.runs);
            add(r, QStringLiteral("≤ 300 ms"), r.program >= 0 && r.program <= 300);
            Result m = medianRow(mainOp, main);
            m.note = size + QStringLiteral(", the check done");
            add(m, QString(), std::nullopt);
        }
        const QString quitLoginOp = QStringLiteral("退出 at the log-in at once → start ended") + how;
        if (wanted(quitLoginOp)) {
            QList<double> ended;
            for (const StartTimes &t : starts(cold, [] { loginWindow->exitButton->click(); }))
                ended << t.ended;
            Result r = medianRow(quitLoginOp, ended);
            r.note = size;
            add(r, QStringLiteral("≤ 200 ms"), r.program >= 0 && r.program <= 200);
        }
        const QString quitCheckOp = QStringLiteral("退出 in the check's window → start ended") + how;
        if (wanted(quitCheckOp)) {
            QList<double> ended;
            const auto quit = [](QWidget *w) {
                if (auto *b = w->findChild<QPushButton *>(QStringLiteral("exitButton")))
                    b->click();
            };
            for (const StartTimes &t : starts(cold, logIn, quit))
                if (t.checkWindowShown)
                    ended << t.ended;
            Result r = medianRow(quitCheckOp, ended);
            r.note = size + (ended.isEmpty() ? QStringLiteral(", the check ended before its window showed")
                                             : QStringLiteral(", %1 of %2 runs").arg(ended.size()).arg(g_options.runs));
            add(r, QStringLiteral("≤ 200 ms"), ended.isEmpty() ? std::nullopt : std::optional<bool>(r.program <= 200));
        }
    }
}

void loginRows()
{
    const QString op = QStringLiteral("log-in → main window usable (birthday reminder shown)");
    const QDate today = Clock::today();
    if (wanted(op)) {
        Result r = timeRow(
            op, g_options.runs,
            [](int) {
                // As after the log-in dialog: a fresh main window, the run
                // windows, then the start-up timers open the reminder.
                Registry::destroyRunWindows();
                delete mainWindow;
                mainWindow = new MainWindow;
                Measure::settle(50);
                double shownAt = -1;
                struct Watch : QObject
                {
                    double *shownAt;
                    bool eventFilter(QObject *o, QEvent *e) override
                    {
                        if (*shownAt < 0 && e->type() == QEvent::Paint && o->objectName() == QStringLiteral("birthdayReminderWindow")) {
                            auto *d = qobject_cast<QDialog *>(o);
                            double *at = shownAt;
                            *at = 0;
                            QTimer::singleShot(0, d, [d, at] {
                                *at = nowMs();
                                d->reject();
                            });
                        }
                        return false;
                    }
                } watch;
                watch.shownAt = &shownAt;
                qApp->installEventFilter(&watch);
                const double t0 = nowMs();
                loginWindow->acceptOperator(Database::AdministratorCode, QString());
                Registry::createRunWindows();
                mainWindow->showMaximized();
                Measure::waitFor([&] { return shownAt > 0; });
                qApp->removeEventFilter(&watch);
                return shownAt - t0;
            },
            [today](int) {
                g_raw->run(QStringLiteral("select * from 操作员 where 操作员=?"), {Database::AdministratorCode});
                // The birthday greeting's start: the switch, then whom today
                // nobody has greeted yet.
                g_raw->run(QStringLiteral("select * from 短信设置"));
                g_raw->run(QStringLiteral("select 会员卡号, 手机 from 会员卡信息 where ((生日类型='公历' and 会员生日 in (?)) "
                                          "or (生日类型='农历' and 会员生日 in (?))) and not exists (select 1 from "
                                          "生日短信明细 where 日期=? and 会员卡号=会员卡信息.会员卡号) order by 会员卡号"),
                           {Birthdays::solarKey(today), Birthdays::lunarKey(today), dateText(today)});
                g_raw->run(QStringLiteral("select * from 会员卡信息 where (生日类型='公历' and 会员生日 in (?)) or "
                                          "(生日类型='农历' and 会员生日 in (?)) order by 会员卡号"),
                           {Birthdays::solarKey(today), Birthdays::lunarKey(today)});
            });
        r.note = QStringLiteral("incl. the 100 ms start-up timer");
        add(r, QStringLiteral("≤ 500 ms"), r.program <= 500);
    }

    const QString op2 = QStringLiteral("客户流失提醒 tab shown (lapsed customers, 6 months)");
    if (!wanted(op2))
        return;
    if (!mainWindow)
        startMainWindow();
    Result l = timeRow(
        op2, g_options.runs,
        [](int) {
            double took = -1;
            whenPainted(
                QStringLiteral("birthdayReminderWindow"),
                [&took](QDialog *d) {
                    auto *tabs = d->findChild<QTabWidget *>(QStringLiteral("tabs"));
                    took = timed([tabs] { tabs->setCurrentIndex(1); }, 100);
                },
                [] { mainWindow->click(QStringLiteral("birthdayReminderItem")); });
            return took;
        },
        [today](int) {
            g_raw->run(QStringLiteral("select * from (select max(日期) as 最大日期, 会员卡号, 会员姓名 from 消费记录 "
                                      "group by 会员卡号, 会员姓名) where 最大日期 < ? order by 最大日期"),
                       {dateText(today.addMonths(-6))});
        });
    add(l, QStringLiteral("busy cursor, off the log-in"), std::nullopt);
}

void historyRows()
{
    struct H
    {
        const char *item, *caption, *table, *fields, *queryButton, *label;
        double monthBudget;
    };
    const QDate today = Clock::today();
    const QDate from = QDate(today.year(), today.month(), 1).addMonths(-1);
    const QDate to = from.addMonths(1).addDays(-1);
    for (const H &h : {H{"ledgerHistoryItem", "会员积分增减历史记录", "流水记录", "*", "开始查询", "ledger"},
                       H{"consumptionHistoryItem", "查询会员消费记录", "消费记录", "rowid, *", "开始查询", "consumption"}}) {
        const QString caption = QString::fromUtf8(h.caption);
        const QString all = QStringLiteral("select %1 from %2 order by 日期,会员卡号")
                                .arg(QString::fromUtf8(h.fields), QString::fromUtf8(h.table));
        const QString op = caption + QStringLiteral(" opens (whole ") + QString::fromLatin1(h.label) + QStringLiteral(")");
        if (wanted(op)) {
            Result r = timeRow(
                op, g_options.runs,
                [&](int) { return reopenChild(QString::fromLatin1(h.item), caption); },
                [&](int) { g_raw->run(all); });
            add(r, QStringLiteral("≤ 300 ms, ≤ +50 MB"), r.program <= 300 && r.growthMb <= 50);
        }
        const QString op2 = QStringLiteral("one month in ") + caption;
        if (wanted(op2)) {
            QWidget *w = openChild(QString::fromLatin1(h.item), caption);
            Result r = timeRow(
                op2, g_options.runs,
                [&](int) {
                    child<QDateEdit>(w, "fromDate")->setDate(from);
                    child<QDateEdit>(w, "toDate")->setDate(to);
                    child<QCheckBox>(w, "allDatesBox")->setChecked(false);
                    QPushButton *query = buttonWithText(w, QString::fromUtf8(h.queryButton));
                    return timed([query] { query->click(); }, 300);
                },
                [&](int) {
                    g_raw->run(QStringLiteral("select %1 from %2 where 日期 between ? and ? order by 日期,会员卡号")
                                   .arg(QString::fromUtf8(h.fields), QString::fromUtf8(h.table)),
                               {dateText(from), dateText(to)});
                });
            add(r, QStringLiteral("≤ 100 ms"), r.program <= 100);
        }
        closeChild(caption);
    }
}

// The row of the list's own order that a click on 会员姓名 puts at `place`
// (-1 when none): sorted once to see which row lands there, then found again
// in the list's own order by its row key.
int ownRowLandingAt(QWidget *w, ResultGrid *grid, int place, const QString &keyColumn)
{
    auto *paged = qobject_cast<PagedSqlModel *>(grid->model()->sourceModel());
    const int key = paged ? paged->record().indexOf(keyColumn) : -1;
    if (key < 0)
        return -1;
    grid->model()->sortBy({});
    if (!clickTitle(w, QStringLiteral("会员姓名")))
        return -1;
    const QVariant wanted = paged->value(place, key);
    grid->model()->sortBy({});
    int own = -1;
    paged->scan(0, [&](int row, const QVariantList &values) {
        if (values.value(key) != wanted)
            return true;
        own = row;
        return false;
    });
    Measure::settle(300);
    return own;
}

// A click on the 会员姓名 title of a list of every row with one row current,
// which the program finds again in the new order, shown and current, against
// SQLite ordering the same rows once as the program orders them. The row kept
// is one of the first page whose name sorts half-way down the list (the
// farthest from either end, landing mid-page), the row the new order puts
// first on the page half-way down, and the row it puts last.
void titleSortKeepingRowRows()
{
    struct S
    {
        const char *item, *caption, *from, *orderBy, *key;
    };
    enum class Place { MidPage, PageStart, Last };
    struct P
    {
        Place place;
        const char *name;
    };
    for (const S &s : {S{"ledgerHistoryItem", "会员积分增减历史记录", "select * from 流水记录", "pinyin_key(会员姓名), 编号", "编号"},
                       S{"consumptionHistoryItem", "查询会员消费记录", "select rowid, * from 消费记录",
                         "pinyin_key(会员姓名), rowid", "rowid"},
                       S{"memberListItem", "会员档案管理", "select * from 会员卡信息", "pinyin_key(会员姓名), 会员卡号",
                         "会员卡号"}}) {
        const QString caption = QString::fromUtf8(s.caption);
        QList<P> places;
        for (const P &p : {P{Place::MidPage, "keeping a row"}, P{Place::PageStart, "keeping a page's first row"},
                           P{Place::Last, "keeping the last row"}})
            if (wanted(QStringLiteral("sort by title 会员姓名 %1, ").arg(QString::fromUtf8(p.name)) + caption))
                places << p;
        if (places.isEmpty())
            continue;
        QWidget *w = openChild(QString::fromLatin1(s.item), caption);
        ResultGrid *grid = w ? w->findChild<ResultGrid *>() : nullptr;
        if (!grid) {
            std::fprintf(stderr, "bench: no grid in %s\n", qPrintable(caption));
            continue;
        }
        Measure::settle(300);
        const int rows = grid->model()->allRowCount();  // counted, as a list left open a moment is
        for (const P &p : std::as_const(places)) {
            const QString op = QStringLiteral("sort by title 会员姓名 %1, ").arg(QString::fromUtf8(p.name)) + caption;
            int keptRow = 0;
            if (p.place == Place::MidPage) {
                const QString from = QString::fromUtf8(s.from);
                const QByteArray middle = PinyinOrder::sortKey(
                    shopDb
                        ->scalar(QStringLiteral("select 会员姓名 from (%1) order by pinyin_key(会员姓名) limit 1 offset "
                                                "(select count(*) / 2 from (%1))")
                                     .arg(from))
                        .toString());
                int nameColumn = -1;
                for (int c = 0; c < grid->model()->columnCount(); ++c)
                    if (grid->model()->headerData(c, Qt::Horizontal).toString().startsWith(QStringLiteral("会员姓名")))
                        nameColumn = c;
                QByteArray nearest;
                for (int r = 0; r < PagedSqlModel::PageRows && nameColumn >= 0 && r < grid->model()->rowCount(); ++r) {
                    const QByteArray key = PinyinOrder::sortKey(grid->model()->text(r, nameColumn));
                    if (key >= middle && (nearest.isEmpty() || key < nearest)) {
                        nearest = key;
                        keptRow = r;
                    }
                }
            } else {
                const int place = p.place == Place::Last ? rows - 1 : rows / 2 - rows / 2 % PagedSqlModel::PageRows;
                keptRow = ownRowLandingAt(w, grid, place, QString::fromUtf8(s.key));
            }
            bool kept = keptRow >= 0;
            Result r = timeRow(
                op, g_options.runs,
                [&](int) {
                    auto shown = [grid](int row) {
                        QVariantList values;
                        for (int c = 0; row >= 0 && c < grid->model()->columnCount(); ++c)
                            values << grid->model()->value(row, c);
                        return values;
                    };
                    // Each run starts from the list's own order, the row shown.
                    grid->model()->sortBy({});
                    grid->setCurrentRow(keptRow);
                    const QVariantList before = shown(keptRow);
                    Measure::settle(50);
                    const double t = timed([&] { kept = clickTitle(w, QStringLiteral("会员姓名")) && kept; }, 300);
                    kept = kept && !before.isEmpty() && shown(grid->currentRow()) == before;
                    std::fprintf(stderr, "    row %d now at %d\n", keptRow, grid->currentRow());
                    return t;
                },
                [&](int) {
                    g_raw->run(QString::fromUtf8(s.from) + QStringLiteral(" order by ") + QString::fromUtf8(s.orderBy));
                });
            r.note = kept ? QStringLiteral("raw: one ORDER BY over the same rows") : QStringLiteral("the row was not kept");
            add(r, QStringLiteral("≤ 1.5× raw"), kept && r.raw > 0 && r.program <= 1.5 * r.raw);
        }
        closeChild(caption);
    }
}

void memberListRows()
{
    const QString caption = QStringLiteral("会员档案管理");
    const QString order = QStringLiteral(" order by 起用日期,会员卡号");
    const QString op = caption + QStringLiteral(" first paint");
    const QStringList rows = {op, QStringLiteral("quick search 手机 \"13\""), QStringLiteral("quick search 会员姓名 \"王\""),
                              QStringLiteral("sort by title 会员姓名, all members"),
                              QStringLiteral("sort by title 积分, all members"), QStringLiteral("export all members as .xls")};
    if (std::none_of(rows.begin(), rows.end(), [](const QString &row) { return wanted(row); }))
        return;
    if (wanted(op)) {
        Result r = timeRow(
            op, g_options.runs,
            [&](int) { return reopenChild(QStringLiteral("memberListItem"), caption); },
            [&](int) { g_raw->run(QStringLiteral("select * from 会员卡信息") + order); });
        add(r, QStringLiteral("≤ 300 ms"), r.program <= 300);
    }

    QWidget *w = openChild(QStringLiteral("memberListItem"), caption);
    if (!w)
        return;
    auto *fields = child<QComboBox>(w, "searchFieldBox");
    auto *edit = child<QLineEdit>(w, "searchEdit");
    auto useField = [&](const QString &field) {
        const int i = fields->findText(field);
        fields->setCurrentIndex(i);
        emit fields->activated(i);
        edit->clear();
        Measure::settle(700);
        edit->setFocus();
    };
    struct Key
    {
        const char *field, *before, *typed;
    };
    for (const Key &k : {Key{"手机", "", "1"}, Key{"手机", "1", "3"}, Key{"会员姓名", "", "王"}}) {
        const QString text = QString::fromUtf8(k.before) + QString::fromUtf8(k.typed);
        const QString op2 = QStringLiteral("quick search %1 \"%2\"").arg(QString::fromUtf8(k.field), text);
        if (!wanted(op2))
            continue;
        Result r = timeRow(
            op2, g_options.runs,
            [&](int) {
                useField(QString::fromUtf8(k.field));
                if (*k.before) {
                    type(edit, QString::fromUtf8(k.before));
                    Measure::settle(700);
                }
                // The pause after the key is waiting, not work: only the
                // window thread's busy time counts.
                return timed([&] { type(edit, QString::fromUtf8(k.typed)); }, 700);
            },
            [&](int) {
                g_raw->run(QStringLiteral("select * from 会员卡信息 where %1 like ? escape '\\'").arg(QString::fromUtf8(k.field)) +
                               order,
                           {QStringLiteral("%") + text + QStringLiteral("%")});
            });
        add(r, QStringLiteral("≤ 50 ms per key"), r.program <= 50);
    }
    useField(QStringLiteral("会员卡号"));
    if (QPushButton *showAll = child<QPushButton>(w, "showAllButton"))
        showAll->click();
    Measure::settle(300);

    struct Sort
    {
        const char *title, *orderBy;
    };
    for (const Sort &s : {Sort{"会员姓名", "会员姓名 collate PINYIN"}, Sort{"积分", "积分"}}) {
        const QString op3 = QStringLiteral("sort by title %1, all members").arg(QString::fromUtf8(s.title));
        if (!wanted(op3))
            continue;
        bool sorted = true;
        Result r = timeRow(
            op3, g_options.runs,
            [&](int) {
                return timed([&] { sorted = clickTitle(w, QString::fromUtf8(s.title)) && sorted; }, 300);
            },
            [&](int) { g_raw->run(QStringLiteral("select * from 会员卡信息 order by ") + QString::fromUtf8(s.orderBy)); });
        r.note = sorted ? QStringLiteral("raw: ORDER BY over the same rows") : QStringLiteral("a click did not sort");
        add(r, QStringLiteral("≤ 1.5× raw"), sorted && r.raw > 0 && r.program <= 1.5 * r.raw);
    }

    const QString op4 = QStringLiteral("export all members as .xls");
    if (wanted(op4)) {
        const QString file = ProgramFolder::file(QStringLiteral("bench-export.xls"));
        GridExport::setSaveDialog([file](QWidget *, const QString &, const QString &) {
            return std::optional<GridExport::SaveChoice>(GridExport::SaveChoice{file, 5});
        });
        bool written = true;
        Result r = timeRow(
            op4, qMin(g_options.runs, 3),
            [&](int) {
                QFile::remove(file);
                const double t = timed([&] { child<QPushButton>(w, "exportButton")->click(); }, 300);
                written = written && QFileInfo(file).size() > 0;
                return t;
            },
            [&](int) { g_raw->run(QStringLiteral("select * from 会员卡信息") + order); });
        GridExport::setSaveDialog({});
        if (!written)
            r.note = QStringLiteral("no file written");
        add(r, QStringLiteral("≤ 2500 ms, file written"), written && r.program <= 2500);
    }
    closeChild(caption);
}

// 会员消费-增加积分 opened from the menu (or the one open already).
SaleOrReturnWindow *openSaleWindow()
{
    mainWindow->click(QStringLiteral("saleItem"));
    Measure::settle(200);
    for (QMdiSubWindow *s : mainWindow->mdiArea()->subWindowList())
        if (auto *sale = qobject_cast<SaleOrReturnWindow *>(s->widget()))
            return sale;
    return nullptr;
}

void saleWindowRows()
{
    SaleOrReturnWindow *sale = openSaleWindow();
    if (!sale) {
        std::fprintf(stderr, "bench: the sale window did not open\n");
        return;
    }
    // Members without a photo.
    QStringList cards;
    for (int i = 0; cards.size() < 200 && i < g_options.size.members; i += 7)
        if (!ShopGenerator::hasPhoto(i, g_options.size))
            cards << ShopGenerator::cardNumber(i);
    if (cards.isEmpty())
        return;
    const int lookups = qMax(30, g_options.runs);
    QList<QHash<QLineEdit *, QString>> shown;  // each look-up's boxes, as it left them

    // The look-up is the work the Enter key starts: from the key until its
    // handlers return, with every box given its text and the focus in the
    // amount box. Qt repaints the changed boxes after that, in the event
    // loop; the second row adds that repaint, for comparison.
    const QString op = QStringLiteral("card look-up in the sale window, member without a photo");
    const QString repainted = QStringLiteral("the same look-up until its boxes are repainted");
    if (wanted(op) || wanted(repainted)) {
        MemberLookupPanel *panel = sale->panel();
        bool looked = true;
        shown.clear();
        QList<double> lookupMs, afterMs, untilPainted;
        Result r = timeRow(
            op, lookups,
            [&](int run) {
                // The number typed into the card box, as the operator leaves it
                // before pressing Enter (typing is not part of the look-up).
                QLineEdit *box = panel->cardBox();
                box->setFocus();
                box->setText(cards.at(run % cards.size()));
                Measure::settle(50);
                const double t = nowMs();
                QTest::keyClick(box, Qt::Key_Return);
                lookupMs << nowMs() - t;
                // What the look-up left to Qt: repainting the boxes it filled.
                afterMs << Measure::settle(100);
                untilPainted << lookupMs.last() + afterMs.last();
                looked = looked && panel->loadedCardNumber == box->text();
                QHash<QLineEdit *, QString> texts;
                for (QLineEdit *e : sale->findChildren<QLineEdit *>())
                    texts.insert(e, e->text());
                shown << texts;
                return lookupMs.last();
            },
            [&](int run) {
                const QString card = cards.at(run % cards.size());
                g_raw->run(QStringLiteral("select 旧卡号 from 挂失记录 where 旧卡号 = ?"), {card});
                g_raw->run(QStringLiteral("select * from 会员卡信息 where 会员卡号 = ?"), {card});
                g_raw->run(QStringLiteral("select 卡类别 from 卡类别 where 卡类别 = ?"), {QStringLiteral("普通卡")});
                g_raw->run(SaleSave::historyStatement(), SaleSave::historyValues(card));
                QFileInfo::exists(ProgramFolder::file(QStringLiteral("memberphoto/")) + card + QStringLiteral(".JPG"));
            });
        Result whole = r;
        r.note = looked ? QStringLiteral("then %1 ms repainting the boxes")
                              .arg(Measure::median(afterMs), 0, 'f', 1)
                        : QStringLiteral("a look-up did not load its member");
        add(r, QStringLiteral("≤ 1 ms"), looked && r.program <= 1);
        whole.operation = repainted;
        whole.program = Measure::median(untilPainted);
        whole.note = QStringLiteral("the Enter key and Qt's repaint after it");
        add(whole, QStringLiteral("none (for comparison)"), std::nullopt);
        Measure::settle(100);
    }
    // The least any look-up costs in this window: the boxes the look-ups
    // filled given their texts again, with no statement, no check and no
    // change of focus (signals blocked), then repainted.
    const QString floor = QStringLiteral("the same boxes filled without a look-up");
    if (wanted(floor) && !shown.isEmpty()) {
        auto fillAsShown = [&](int run) {
            const QHash<QLineEdit *, QString> &texts = shown.at(run % shown.size());
            for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
                const QSignalBlocker quiet(it.key());
                it.key()->setText(it.value());
            }
        };
        Result r = timeRow(
            floor, lookups,
            [&](int run) {
                fillAsShown(run + 1);  // another member's texts first
                Measure::settle(50);
                return timed([&] { fillAsShown(run); }, 100);
            },
            nullptr);
        r.note = QStringLiteral("Qt's part of the look-up: text layout and repaint");
        add(r, QStringLiteral("none (for comparison)"), std::nullopt);
    }
    const QString op2 = QStringLiteral("photo look-up alone, member without a photo");
    if (wanted(op2)) {
        Result r = timeRow(
            op2, lookups,
            [&](int run) {
                const double t = nowMs();
                MemberPhoto::find(cards.at(run % cards.size()));
                return nowMs() - t;
            },
            [&](int run) {
                QFileInfo::exists(ProgramFolder::file(QStringLiteral("memberphoto/")) + cards.at(run % cards.size()) +
                                  QStringLiteral(".JPG"));
            });
        r.note = QStringLiteral("raw: one stat of the exact name");
        add(r, QStringLiteral("≤ 1 ms"), r.program <= 1);
    }

    const QString op3 = QStringLiteral("sale remark drop-down, each click");
    if (wanted(op3)) {
        QComboBox *remarks = sale->remarkBox;
        Result r = timeRow(
            op3, qMax(10, g_options.runs),
            [&](int) {
                const double t = timed([&] { pressArrow(remarks); }, 50);
                remarks->hidePopup();
                return t;
            },
            [&](int) {
                g_raw->run(QStringLiteral("select distinct 备注 from 流水记录 where ifnull(备注,'')<>'' "
                                          "order by 备注 collate PINYIN"));
            });
        r.note = QStringLiteral("raw: DISTINCT over the ledger");
        add(r, QStringLiteral("≤ 20 ms"), r.program <= 20);
    }
    closeChild(sale->windowTitle());
}

// ---------------------------------------------------------------- the saves

// The writes a till makes most, each through the program's own save function
// and committed, against the same rows written through SQLite alone in one
// transaction, the serial taken from the ledger's index as SQLite does it
// best. The runs leave their rows in the bench's database.
namespace Saves {

const QString BenchGift = QStringLiteral("保温杯");

// A member of the generated shop, the same for every row.
QString benchCard() { return ShopGenerator::cardNumber(4242); }

// Who, when and by whom, the same in every save's input.
template <class In>
In atTheTill(In in)
{
    in.card = benchCard();
    in.name = QStringLiteral("测试");
    in.mobile = QStringLiteral("13800000000");
    in.date = Clock::today();
    in.time = QTime(10, 0);
    in.operatorCode = Database::AdministratorCode;
    return in;
}

SaleSave::Input saleInput(SaleSave::Kind kind)
{
    SaleSave::Input in = atTheTill(SaleSave::Input{});
    in.kind = kind;
    in.amount = QStringLiteral("151.4");
    in.points = QStringLiteral("151.4");
    in.remark = QStringLiteral("会员日");
    // Three goods the catalogue knows: no catalogue row is added.
    in.lines = {{QStringLiteral("洗发水"), QStringLiteral("瓶"), QStringLiteral("400ml"), QStringLiteral("39.9"),
                 QStringLiteral("1"), QStringLiteral("39.9")},
                {QStringLiteral("牙膏"), QStringLiteral("支"), QStringLiteral("120g"), QStringLiteral("12.5"),
                 QStringLiteral("2"), QStringLiteral("25")},
                {QStringLiteral("大米"), QStringLiteral("袋"), QStringLiteral("5kg"), QStringLiteral("49"),
                 QStringLiteral("2"), QStringLiteral("98")}};
    return in;
}

// The next serial, kept as the last one handed out, as the raw side takes it.
const QString RawSerial = QStringLiteral("(select 最后编号 from 流水号)");

void rawTakeSerial()
{
    g_raw->run(QStringLiteral("update 流水号 set 最后编号=(select printf('%010d', max(编号)+1) from 流水记录)"));
}

void rawSale(SaleSave::Kind kind)
{
    const SaleSave::Input in = saleInput(kind);
    const bool isReturn = kind == SaleSave::Kind::Return;
    const double sign = isReturn ? -1 : 1;
    const QString why = isReturn ? QStringLiteral("退/货减少积分") : QStringLiteral("会员消费-增加积分");
    const QString date = Text::dbDate(in.date), time = in.time.toString(QStringLiteral("HH:mm:ss"));
    g_raw->run(QStringLiteral("BEGIN IMMEDIATE"));
    g_raw->run(QStringLiteral("select 卡类别, 积分 from 会员卡信息 where 会员卡号=?"), {in.card});
    rawTakeSerial();
    g_raw->run(QStringLiteral("update 会员卡信息 set 积分=积分+? where 会员卡号=?"), {sign * 151.4, in.card});
    g_raw->run(QStringLiteral("insert into 流水记录 (消费金额, 手机, 商品, 备注, 编号, 会员卡号, 会员姓名, 增减积分, 增减原因, "
                              "日期, 时间, 经手人) values (?,?,?,?,") + RawSerial + QStringLiteral(",?,?,?,?,?,?,?)"),
               {sign * 151.4, in.mobile, SaleSave::goodsSummary(in.lines).trimmed(), in.remark, in.card, in.name,
                sign * 151.4, why, date, time, in.operatorCode});
    for (const SaleSave::GoodsLine &l : in.lines) {
        g_raw->run(QStringLiteral("insert into 消费记录 (手机, 备注, 编号, 会员卡号, 会员姓名, 商品, 单位, 规格, 单价, 数量, 消费金额, "
                                  "增减原因, 日期, 时间, 经手人) values (?,?,") + RawSerial +
                       QStringLiteral(",?,?,?,?,?,?,?,?,?,?,?,?)"),
                   {in.mobile, in.remark, in.card, in.name, l.name, l.unit, l.spec, l.price.toDouble(),
                    sign * l.quantity.toDouble(), sign * l.total.toDouble(), why, date, time, in.operatorCode});
        g_raw->run(QStringLiteral("select 1 from 商品管理 where 商品名称=? and 单位=? and 规格=?"), {l.name, l.unit, l.spec});
    }
    if (!isReturn)
        g_raw->run(QStringLiteral("select 自动变卡, 方式 from 自动变卡"));
    g_raw->run(QStringLiteral("COMMIT"));
}

Exchange::Input exchangeInput()
{
    Exchange::Input in = atTheTill(Exchange::Input{});
    in.mode = Exchange::Mode::Gifts;
    in.currentPoints = QStringLiteral("1000");
    in.lines = {{BenchGift, QStringLiteral("个"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")}};
    return in;
}

void rawExchange()
{
    const Exchange::Input in = exchangeInput();
    const QString date = Text::dbDate(in.date), time = in.time.toString(QStringLiteral("HH:mm:ss"));
    g_raw->run(QStringLiteral("BEGIN IMMEDIATE"));
    g_raw->run(QStringLiteral("select 积分 from 会员卡信息 where 会员卡号=?"), {in.card});
    rawTakeSerial();
    g_raw->run(QStringLiteral("update 礼品 set 数量=数量-1 where 礼品名称=? and 单位=?"), {BenchGift, QStringLiteral("个")});
    g_raw->run(QStringLiteral("insert into 礼品使用记录 (手机, 单据号, 会员卡号, 会员姓名, 礼品名称, 单位, 数量, 日期, 经手人) "
                              "values (?,") + RawSerial + QStringLiteral(",?,?,?,?,1,?,?)"),
               {in.mobile, in.card, in.name, BenchGift, QStringLiteral("个"), date, in.operatorCode});
    g_raw->run(QStringLiteral("update 会员卡信息 set 积分=积分-1 where 会员卡号=?"), {in.card});
    g_raw->run(QStringLiteral("insert into 流水记录 (手机, 编号, 会员卡号, 会员姓名, 兑换礼品, 返现金, 增减积分, 增减原因, 日期, "
                              "时间, 经手人) values (?,") + RawSerial + QStringLiteral(",?,?,?,0,-1,'兑换积分',?,?,?)"),
               {in.mobile, in.card, in.name, BenchGift + QStringLiteral("/1"), date, time, in.operatorCode});
    g_raw->run(QStringLiteral("COMMIT"));
}

Bonus::Single bonusInput()
{
    Bonus::Single b = atTheTill(Bonus::Single{});
    b.note = QStringLiteral("会员日");
    b.points = 10;
    return b;
}

void rawBonus()
{
    const Bonus::Single b = bonusInput();
    g_raw->run(QStringLiteral("BEGIN IMMEDIATE"));
    g_raw->run(QStringLiteral("update 会员卡信息 set 积分=积分+? where 会员卡号=?"), {b.points, b.card});
    g_raw->run(QStringLiteral("select 积分 from 会员卡信息 where 会员卡号=?"), {b.card});
    rawTakeSerial();
    g_raw->run(QStringLiteral("insert into 流水记录 (手机, 编号, 会员卡号, 会员姓名, 增减积分, 增减原因, 备注, 日期, 时间, 经手人) "
                              "values (?,") + RawSerial + QStringLiteral(",?,?,?,'赠送积分',?,?,?,?)"),
               {b.mobile, b.card, b.name, b.points, b.note, Text::dbDate(b.date),
                b.time.toString(QStringLiteral("HH:mm:ss")), b.operatorCode});
    g_raw->run(QStringLiteral("COMMIT"));
}

// The newest transaction (a sale just made, not timed) taken back.
void rawUndo(const QString &serial)
{
    g_raw->run(QStringLiteral("BEGIN IMMEDIATE"));
    g_raw->run(QStringLiteral("select 会员卡号, 增减积分 from 流水记录 where 编号=?"), {serial});
    g_raw->run(QStringLiteral("update 会员卡信息 set 积分=积分-(select 增减积分 from 流水记录 where 编号=?) "
                              "where 会员卡号=(select 会员卡号 from 流水记录 where 编号=?)"),
               {serial, serial});
    g_raw->run(QStringLiteral("delete from 消费记录 where 编号=?"), {serial});
    g_raw->run(QStringLiteral("select 礼品名称, 单位, 数量 from 礼品使用记录 where 单据号=?"), {serial});
    g_raw->run(QStringLiteral("delete from 礼品使用记录 where 单据号=?"), {serial});
    g_raw->run(QStringLiteral("delete from 流水记录 where 编号=?"), {serial});
    g_raw->run(QStringLiteral("COMMIT"));
}

// A save's time in ms; a failed save is reported and marks its row.
double timedSave(const std::function<bool(QString *)> &save, bool *allSaved)
{
    QString error;
    const double t = nowMs();
    const bool ok = save(&error);
    const double took = nowMs() - t;
    if (!ok) {
        std::fprintf(stderr, "bench: a save failed: %s\n", error.toUtf8().constData());
        *allSaved = false;
    }
    return took;
}

// Program and raw runs take turns, each after the same pause: a save costs
// little beside the disk's flush, whose time drifts with whatever else the
// machine writes, and turns keep that drift out of the ratio.
Result timeTurns(const QString &op, const std::function<double()> &program, const std::function<double()> &raw)
{
    Result r;
    r.operation = op;
    QList<double> times, rawTimes;
    Measure::trimHeap();
    for (int i = 0; i < qMax(25, g_options.runs); ++i) {
        Measure::settle(50);
        const double before = Measure::rssMb();
        Measure::resetPeak();
        times << program();
        r.peakMb = qMax(r.peakMb, Measure::peakMb());
        r.growthMb = qMax(r.growthMb, Measure::peakMb() - before);
        Measure::settle(50);
        rawTimes << raw();
    }
    r.program = Measure::median(times);
    r.raw = Measure::median(rawTimes);
    std::fprintf(stderr, "  %s: %.1f ms\n", op.toUtf8().constData(), r.program);
    return r;
}

double timedRaw(const std::function<void()> &raw)
{
    const double t = nowMs();
    raw();
    return nowMs() - t;
}

void addSaveRow(const QString &op, const std::function<bool(QString *)> &save, const std::function<void()> &raw)
{
    if (!wanted(op))
        return;
    bool allSaved = true;
    Result r = timeTurns(
        op, [&] { return timedSave(save, &allSaved); }, [&] { return timedRaw(raw); });
    r.note = allSaved ? QStringLiteral("raw: the same rows, serial by max(编号)") : QStringLiteral("a save failed");
    add(r, QStringLiteral("≤ 1.5× raw"), allSaved && r.raw > 0 && r.program <= 1.5 * r.raw);
}

bool saleSaved(SaleSave::Kind kind, QString *error, QString *serial = nullptr)
{
    const SaleSave::Result r = SaleSave::save(saleInput(kind));
    *error = r.error;
    if (serial)
        *serial = r.serial;
    return r.ok;
}

}  // namespace Saves

void saveRows()
{
    using namespace Saves;
    // A gift for the exchanges, once, with stock for every run, and points
    // on the card for them (the returns of earlier runs take points off).
    g_raw->run(QStringLiteral("insert into 礼品 (礼品名称, 单位, 数量, 需要积分) select ?, '个', 1000000, 1 "
                              "where not exists (select 1 from 礼品 where 礼品名称=? and 单位='个')"),
               {BenchGift, BenchGift});
    g_raw->run(QStringLiteral("update 会员卡信息 set 积分=1000 where 会员卡号=? and 积分<1000"), {benchCard()});
    addSaveRow(
        QStringLiteral("sale of three goods lines saved"),
        [](QString *error) { return saleSaved(SaleSave::Kind::Sale, error); },
        [] { rawSale(SaleSave::Kind::Sale); });
    addSaveRow(
        QStringLiteral("return of three goods lines saved"),
        [](QString *error) { return saleSaved(SaleSave::Kind::Return, error); },
        [] { rawSale(SaleSave::Kind::Return); });
    addSaveRow(
        QStringLiteral("exchange of a gift saved"),
        [](QString *error) {
            const Exchange::Result r = Exchange::save(exchangeInput());
            *error = r.error;
            return r.ok;
        },
        [] { rawExchange(); });
    addSaveRow(
        QStringLiteral("single bonus saved"),
        [](QString *error) { return !Bonus::toOne(bonusInput(), error).isEmpty(); },
        [] { rawBonus(); });

    const QString op = QStringLiteral("undo of the newest transaction");
    if (wanted(op)) {
        bool allSaved = true;
        // Each run takes back a sale made just before it, untimed.
        auto newest = [&] {
            QString error, serial;
            if (!saleSaved(SaleSave::Kind::Sale, &error, &serial)) {
                std::fprintf(stderr, "bench: a sale failed: %s\n", error.toUtf8().constData());
                allSaved = false;
            }
            return serial;
        };
        Result r = timeTurns(
            op,
            [&] {
                const QString serial = newest();
                Measure::settle(50);
                return timedSave([&](QString *error) { return Undo::undoTransaction(serial, error); }, &allSaved);
            },
            [&] {
                const QString serial = newest();
                Measure::settle(50);
                return timedRaw([&] { rawUndo(serial); });
            });
        r.note = allSaved ? QStringLiteral("raw: the same deletes by 编号") : QStringLiteral("a save failed");
        add(r, QStringLiteral("≤ 1.5× raw"), allSaved && r.raw > 0 && r.program <= 1.5 * r.raw);
    }
}

// The totals per member (2,000,000 consumption rows grouped), counted on
// the list's own connection.
SharedQuery *countSpendingSummary()
{
    SharedQuery *summary = shopDb->spendingSummary();
    ConsumptionHistory::totals(summary, HistoryConditions{});
    return summary;
}

// A write made while a list is still being counted on the other connection
// (count starts it, by default the totals per member), against the same
// write with nothing counting. prepare (untimed, may be empty) runs before
// each write, before the count starts; the write starts intoMs after it.
// timed runs the write and returns the milliseconds it took (by default
// the write's whole call), clearing saved when it failed.
void writeDuringCountRow(const QString &op, const std::function<bool(QString *)> &write,
                         const std::function<void()> &prepare = {},
                         const std::function<SharedQuery *()> &count = countSpendingSummary, int intoMs = 200,
                         std::function<double(bool *)> timed = {})
{
    if (!wanted(op))
        return;
    if (!timed)
        timed = [&write](bool *saved) { return Saves::timedSave(write, saved); };
    bool saved = true;
    bool counting = true;
    // Turns, as for the saves: the disk's flush drifts.
    Result r = Saves::timeTurns(
        op,
        [&] {
            if (prepare)
                prepare();
            SharedQuery *list = count();
            // Well into the count before the write starts.
            QThread::msleep(intoMs);
            counting = counting && list->countPending();
            const double took = timed(&saved);
            list->close();
            return took;
        },
        [&] {
            if (prepare)
                prepare();
            QThread::msleep(intoMs);
            return timed(&saved);
        });
    // The raw column here is the same write with no count running.
    r.note = !saved ? QStringLiteral("a save failed")
             : counting ? QStringLiteral("raw: the same write, nothing counting")
                        : QStringLiteral("the count was over before the write");
    add(r, QStringLiteral("≤ 1.5× alone"), saved && counting && r.program <= 1.5 * r.raw);
}

// Watches for the first message box to paint, notes when its paint has
// been flushed to the screen and closes it then, so that a run need not
// wait for the self-closing box's 1500 ms. Any box after it (the receipt's
// "not printed" with no printer here) is closed as it paints, untimed.
class BoxPaintWatch : public QObject
{
public:
    double shownAt = 0;
    QString caption, text;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::Paint || !o->isWidgetType())
            return false;
        auto *box = qobject_cast<QMessageBox *>(static_cast<QWidget *>(o)->window());
        if (!box || m_closing.contains(box))
            return false;
        m_closing.insert(box);
        const bool first = ++m_boxes == 1;
        if (first) {
            caption = box->windowTitle();
            text = box->text();
        }
        // Posted now, run once the repaint that sent this event has painted
        // every widget of the box and flushed them.
        QPointer<QMessageBox> guard(box);
        QTimer::singleShot(0, box, [this, box, guard, first] {
            if (first)
                shownAt = nowMs();
            // The next box may be built where this one stood.
            m_closing.remove(box);
            if (guard)
                guard->done(QMessageBox::Ok);
        });
        return false;
    }

private:
    QSet<QMessageBox *> m_closing;
    int m_boxes = 0;
};

void saveDuringCountRows()
{
    // The single bonus of the save rows, through the same timer.
    writeDuringCountRow(QStringLiteral("single bonus while 消费金额按会员汇总查询 counts"),
                        [](QString *error) { return !Bonus::toOne(Saves::bonusInput(), error).isEmpty(); });
    // The sale of the save rows while 会员档案管理 counts every member with
    // its 积分 footer, shown afresh (显示全部) just before.
    const QString sale = QStringLiteral("sale of three goods lines while 会员档案管理 counts");
    const QString clicked = QStringLiteral("sale window 保存 while 会员档案管理 counts");
    const QString painted = QStringLiteral("sale window 保存 to its box painted while 会员档案管理 counts");
    if (!wanted(sale) && !wanted(clicked) && !wanted(painted))
        return;
    QWidget *w = openChild(QStringLiteral("memberListItem"), QStringLiteral("会员档案管理"));
    auto *showAll = child<QPushButton>(w, "showAllButton");
    if (!showAll)
        return;
    writeDuringCountRow(
        sale, [](QString *error) { return Saves::saleSaved(SaleSave::Kind::Sale, error); }, {},
        [showAll] {
            showAll->click();
            // The grid asks for its footers as it paints.
            QCoreApplication::processEvents();
            return shopDb->memberList();
        },
        20);

    // The same sale typed into 会员消费-增加积分 (card looked up, amount
    // typed, untimed), from the click on 保存 until the click's work is
    // done: the success box, the form cleared for the next member.
    SaleOrReturnWindow *saleWindow = nullptr;
    if (wanted(clicked) || wanted(painted)) {
        mainWindow->click(QStringLiteral("saleItem"));
        Measure::settle(200);
        for (QMdiSubWindow *s : mainWindow->mdiArea()->subWindowList())
            if ((saleWindow = qobject_cast<SaleOrReturnWindow *>(s->widget())))
                break;
    }
    if (saleWindow) {
        const auto typeSale = [saleWindow] {
            QLineEdit *card = saleWindow->panel()->cardBox();
            card->setFocus();
            card->setText(Saves::benchCard());
            QTest::keyClick(card, Qt::Key_Return);
            saleWindow->amountEdit->setText(QStringLiteral("20"));
            Measure::settle(50);
        };
        const auto countAll = [showAll] {
            showAll->click();
            QCoreApplication::processEvents();
            return shopDb->memberList();
        };
        writeDuringCountRow(
            clicked,
            [saleWindow](QString *error) {
                Msg::clearRecords();
                saleWindow->saveButton->click();
                const bool saved = !Msg::records().isEmpty() && Msg::records().first().caption == QStringLiteral("提示");
                if (!saved && !Msg::records().isEmpty())
                    *error = Msg::records().first().text;
                return saved;
            },
            typeSale, countAll, 20);
        // The same click with the program's real self-closing box, as the
        // cashier sees it: until the box has painted and reached the screen.
        writeDuringCountRow(
            painted, {}, typeSale, countAll, 20, [saleWindow](bool *saved) {
                BoxPaintWatch watch;
                qApp->installEventFilter(&watch);
                Msg::setTestMode(false);
                const double t = nowMs();
                saleWindow->saveButton->click();
                Msg::setTestMode(true);
                qApp->removeEventFilter(&watch);
                if (watch.shownAt == 0 || watch.caption != QStringLiteral("提示")) {
                    std::fprintf(stderr, "bench: no success box (%s: %s)\n", watch.caption.toUtf8().constData(),
                                 watch.text.toUtf8().constData());
                    *saved = false;
                }
                return watch.shownAt - t;
            });
    }
    closeChild(QStringLiteral("会员档案管理"));
}

// Writes outside a save's transaction, made while a list counts: the own
// password changed (to none: the write without the hashing's deliberate
// cost) and a gift deleted, each against the same write alone.
void writeDuringCountRows()
{
    const QString benchOperator = QStringLiteral("9901");
    g_raw->run(QStringLiteral("insert into 操作员 (操作员, 姓名, 密码) select ?, '测试', '' "
                              "where not exists (select 1 from 操作员 where 操作员=?)"),
               {benchOperator, benchOperator});
    writeDuringCountRow(QStringLiteral("password change while 消费金额按会员汇总查询 counts"),
                        [&](QString *error) { return Operators::setPassword(benchOperator, QString(), error); });

    QVariant gift;
    writeDuringCountRow(
        QStringLiteral("gift deletion while 消费金额按会员汇总查询 counts"),
        [&](QString *error) {
            try {
                GiftStock::deleteGift(gift);
                return true;
            } catch (const DbError &e) {
                *error = e.text;
                return false;
            }
        },
        [&] {
            gift = shopDb->exec(QStringLiteral("insert into 礼品 (礼品名称, 单位, 数量, 需要积分) values ('删除测试', '个', 1, 1)"))
                       .lastInsertId();
        });
}


// ------------------------------------------------- a busy till: waits and stops
//
// Rows for a till that is also doing other work. Run them pinned to one core
// beside two busy loops at nice 0 (the README says how) for the contended
// figures, and without for the quiet ones: the rows are the same.

double longestStallMs(const std::function<void()> &work, double *totalMs);

namespace BusyTill {

double maxOf(const QList<double> &values) { return values.isEmpty() ? 0 : *std::max_element(values.begin(), values.end()); }

// A single bonus saved while the totals per member are counted (200 ms into
// the count), and right after such a count was stopped (its list closed),
// each against the same save with no list open, in turns.
void saveWhileCountingRows()
{
    for (const bool stopped : {false, true}) {
        const QString op = stopped ? QStringLiteral("single bonus right after a count was stopped")
                                   : QStringLiteral("single bonus while 消费金额按会员汇总查询 counts, slowest save");
        if (!wanted(op))
            continue;
        bool saved = true, counting = true;
        QList<double> during, alone;
        auto save = [&] {
            return Saves::timedSave([](QString *error) { return !Bonus::toOne(Saves::bonusInput(), error).isEmpty(); },
                                    &saved);
        };
        Result r = Saves::timeTurns(
            op,
            [&] {
                SharedQuery *list = countSpendingSummary();
                QThread::msleep(200);
                counting = counting && list->countPending();
                if (stopped)
                    list->close();
                during << save();
                if (!stopped)
                    list->close();
                return during.last();
            },
            [&] {
                QThread::msleep(200);
                alone << save();
                return alone.last();
            });
        r.note = QStringLiteral("slowest %1 ms, alone %2 ms%3")
                     .arg(maxOf(during), 0, 'f', 1)
                     .arg(maxOf(alone), 0, 'f', 1)
                     .arg(!saved ? QStringLiteral("; a save failed")
                                 : counting ? QString() : QStringLiteral("; the count was over before the save"));
        add(r, QStringLiteral("≤ 2× alone + 40 ms, none > 250 ms"),
            saved && counting && r.program <= 2 * r.raw + 40 && maxOf(during) <= 250);
    }
}

// 20 card look-ups in the sale window (the Enter key in the card box) while
// the totals per member are counted, against 20 with no list open: the
// slowest of each.
void lookUpsWhileCountingRow()
{
    const QString op = QStringLiteral("20 card look-ups while 消费金额按会员汇总查询 counts, slowest");
    if (!wanted(op))
        return;
    SaleOrReturnWindow *sale = openSaleWindow();
    if (!sale)
        return;
    QStringList cards;
    for (int i = 0; cards.size() < 20 && i < g_options.size.members; i += 11)
        if (!ShopGenerator::hasPhoto(i, g_options.size))
            cards << ShopGenerator::cardNumber(i);
    bool looked = true;
    auto twenty = [&](bool counting, bool *stillCounting) {
        SharedQuery *list = counting ? countSpendingSummary() : nullptr;
        QThread::msleep(100);
        QList<double> each;
        for (const QString &card : std::as_const(cards)) {
            QLineEdit *box = sale->panel()->cardBox();
            box->setFocus();
            box->setText(card);
            const double t = nowMs();
            QTest::keyClick(box, Qt::Key_Return);
            each << nowMs() - t;
            looked = looked && sale->panel()->loadedCardNumber == card;
        }
        if (list) {
            *stillCounting = *stillCounting && list->countPending();
            list->close();
        }
        return maxOf(each);
    };
    bool stillCounting = true;
    QList<double> during, alone;
    Result r = Saves::timeTurns(
        op, [&] { return during << twenty(true, &stillCounting), during.last(); },
        [&] { return alone << twenty(false, &stillCounting), alone.last(); });
    r.note = QStringLiteral("slowest of all runs %1 ms, alone %2 ms%3%4")
                 .arg(maxOf(during), 0, 'f', 1)
                 .arg(maxOf(alone), 0, 'f', 1)
                 .arg(stillCounting ? QString() : QStringLiteral("; a count was over before the 20th"))
                 .arg(looked ? QString() : QStringLiteral("; a look-up did not load its member"));
    add(r, QStringLiteral("none > 50 ms"), looked && maxOf(during) <= 50);
}

// A list window closed after a click on its 会员姓名 title and opened again
// from the menu: the longest time the window thread answers nothing from the
// click on the menu item until the list has painted.
void reopenAfterSortRows()
{
    struct L
    {
        const char *item, *caption;
    };
    for (const L &l : {L{"ledgerHistoryItem", "会员积分增减历史记录"}, L{"consumptionHistoryItem", "查询会员消费记录"},
                       L{"memberListItem", "会员档案管理"}}) {
        const QString caption = QString::fromUtf8(l.caption);
        const QString op = caption + QStringLiteral(" reopened after a title sort, longest stall of the window thread");
        if (!wanted(op))
            continue;
        bool sorted = true;
        Result r = timeRow(
            op, qMin(g_options.runs, 5),
            [&](int) {
                QWidget *w = openChild(QString::fromLatin1(l.item), caption);
                Measure::settle(300);
                sorted = w && clickTitle(w, QStringLiteral("会员姓名")) && sorted;
                Measure::settle(100);
                closeChild(caption);
                Measure::trimHeap();
                double total = 0;
                return longestStallMs(
                    [&] {
                        mainWindow->click(QString::fromLatin1(l.item));
                        Measure::settle(300);
                    },
                    &total);
            },
            nullptr);
        r.note = sorted ? QStringLiteral("from the menu click until painted") : QStringLiteral("a title click did not sort");
        add(r, QStringLiteral("≤ 100 ms"), sorted && r.program <= 100);
        closeChild(caption);
    }
}

// Another till (a process of its own) holding the shop file's write lock for
// 3 s: 会员积分增减历史记录 opened from the menu, and 开始查询 clicked in it,
// the longest stop of the window thread until its list is filled.
void openWhileLockedRows()
{
    const QString caption = QStringLiteral("会员积分增减历史记录");
    const QString opened = caption + QStringLiteral(" opened while another till holds the write lock, longest stall");
    const QString queried = caption + QStringLiteral(" 开始查询 while another till holds the write lock, longest stall");
    for (const QString &op : {opened, queried}) {
        if (!wanted(op))
            continue;
        bool filled = true;
        Result r = timeRow(
            op, qMin(g_options.runs, 5),
            [&](int) {
                QWidget *w = nullptr;
                if (op == queried)
                    w = openChild(QStringLiteral("ledgerHistoryItem"), caption);
                else
                    closeChild(caption);
                Measure::settle(300);
                QProcess till;
                // The shell's echo reaches the pipe at once (the tool's own
                // output is buffered until it ends).
                till.start(QStringLiteral("sqlite3"),
                           {QStringLiteral("-cmd"), QStringLiteral(".timeout 20000"), ShopDatabase::databasePath(),
                            QStringLiteral("begin exclusive;"), QStringLiteral(".shell echo held"),
                            QStringLiteral(".shell sleep 3"), QStringLiteral("commit;")});
                if (!till.waitForReadyRead(10000) || !till.readAll().contains("held")) {
                    std::fprintf(stderr, "bench: the other till could not take the write lock\n");
                    filled = false;
                    return -1.0;
                }
                double total = 0;
                const double stall = longestStallMs(
                    [&] {
                        Msg::clearRecords();
                        if (op == queried)
                            buttonWithText(w, QStringLiteral("开始查询"))->click();
                        else
                            mainWindow->click(QStringLiteral("ledgerHistoryItem"));
                        QWidget *shown = subWindow(caption) ? subWindow(caption)->widget() : nullptr;
                        ResultGrid *grid = shown ? shown->findChild<ResultGrid *>() : nullptr;
                        filled = grid && Measure::waitFor([grid] { return grid->model()->rowCount() > 0; }, 20000) && filled;
                        Measure::settle(100);
                    },
                    &total);
                till.waitForFinished(10000);
                return stall;
            },
            nullptr);
        r.note = filled ? QStringLiteral("until the list is filled, once the lock is gone")
                        : QStringLiteral("the list did not fill");
        add(r, QStringLiteral("≤ 1200 ms"), filled && r.program <= 1200);
    }
    closeChild(caption);
}

}  // namespace BusyTill

void memoryRows()
{
    const QString op = QStringLiteral("memory, every work window open");
    if (!wanted(op))
        return;
    Measure::settle(100);
    Measure::trimHeap();
    const double before = Measure::rssMb();
    Measure::resetPeak();
    const char *items[] = {"memberListItem",    "memberStatisticsItem", "saleItem",
                           "returnItem",        "exchangeItem",         "ledgerHistoryItem",
                           "consumptionHistoryItem"};
    for (const char *item : items) {
        mainWindow->click(QString::fromLatin1(item));
        Measure::settle(200);
    }
    Result r;
    r.operation = op;
    r.program = Measure::peakMb();
    r.peakMb = r.program;
    r.growthMb = r.program - before;
    r.note = QStringLiteral("MB, peak resident size");
    add(r, QStringLiteral("≤ 400 MB"), r.program <= 400);

    for (QMdiSubWindow *s : mainWindow->mdiArea()->subWindowList())
        s->close();
    Measure::settle(300);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // as the event loop would
    Measure::trimHeap();
    Result c;
    c.operation = QStringLiteral("memory after closing them");
    c.program = Measure::rssMb();
    c.peakMb = c.program;
    c.growthMb = c.program - before;
    c.note = QStringLiteral("MB resident; before opening: %1 MB").arg(before, 0, 'f', 0);
    add(c, QStringLiteral("freed (≤ +50 MB)"), c.program - before <= 50);
}

// Pads to a width in terminal columns (Chinese characters take two).
QString pad(const QString &text, int width)
{
    int columns = 0;
    for (QChar c : text)
        columns += c.unicode() >= 0x1100 ? 2 : 1;
    return text + QString(qMax(0, width - columns), QLatin1Char(' '));
}

// A statement with its values, as the program ran it.
struct Statement
{
    QString sql;
    QVariantList binds;
};

// The statements the program runs on its own connection while work runs,
// each once, in their own text (placeholders, not values).
QStringList statementsRunBy(const std::function<void()> &work)
{
    QStringList seen;
    sqlite3 *db = nullptr;
    const QVariant handle = shopDb->connection().driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        db = *static_cast<sqlite3 *const *>(handle.constData());
    if (!db) {
        work();
        return seen;
    }
    sqlite3_trace_v2(
        db, SQLITE_TRACE_STMT,
        [](unsigned, void *context, void *stmt, void *) {
            auto *list = static_cast<QStringList *>(context);
            const QString sql = QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt *>(stmt)));
            if (!list->contains(sql))
                list->append(sql);
            return 0;
        },
        &seen);
    work();
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
    return seen;
}

// The first of them that holds every key (empty when the work ran none).
Statement ranWith(const QStringList &statements, const QStringList &keys)
{
    for (const QString &sql : statements)
        if (std::all_of(keys.begin(), keys.end(), [&](const QString &k) { return sql.contains(k); }))
            return {sql, {}};
    return {};
}

// What a shared list holds once the program's own code opened it.
Statement heldBy(SharedQuery *q) { return {q->sql(), q->binds()}; }

// The statement one of the program's history queries opens on its list.
Statement openedBy(void (*query)(SharedQuery *, const HistoryConditions &), SharedQuery *q, const HistoryConditions &c)
{
    query(q, c);
    return heldBy(q);
}

// Plans of the statements the program itself runs: each taken from its code
// or from what its own work ran, never a copy written here.
// The longest time the window thread answers nothing while work runs: a
// timer that fires at every turn of its loop notes the longest gap.
double longestStallMs(const std::function<void()> &work, double *totalMs)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longest = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = qMax(longest, now - last);
        last = now;
    });
    tick.start(0);
    last = clock.nsecsElapsed();
    work();
    const qint64 now = clock.nsecsElapsed();
    *totalMs = now / 1e6;
    return qMax(longest, now - last) / 1e6;
}

// A backup and a restore of the whole shop, run as 数据备份 and 数据恢复 run
// them (their progress window, the copying on a thread of its own), against
// the same work run on the window thread alone. The restore puts back a
// backup just taken, so the shop stays as it was.
void backupAndRestoreRows()
{
    const QString backupOp = QStringLiteral("数据备份, longest stall of the window thread");
    const QString restoreOp = QStringLiteral("数据恢复, longest stall of the window thread");
    if (!wanted(backupOp) && !wanted(restoreOp))
        return;
    const QString file = ProgramFolder::file(QStringLiteral("backup/bench.bak"));
    QString error;
    const auto row = [&](const QString &op, const std::function<bool(Backup::Progress *)> &work) {
        double windowTotal = 0, aloneTotal = 0;
        bool ok = true;
        Result r;
        r.operation = op;
        Measure::settle(100);
        {
            ProgressWindow window(op.section(QLatin1Char(','), 0, 0), op == backupOp, mainWindow);
            r.program = longestStallMs([&] { ok = work(&window) && ok; }, &windowTotal);
        }
        Measure::settle(100);
        r.raw = longestStallMs([&] { ok = work(nullptr) && ok; }, &aloneTotal);
        r.note = QStringLiteral("raw: on the window thread alone; whole %1 s / %2 s%3")
                     .arg(windowTotal / 1000, 0, 'f', 1)
                     .arg(aloneTotal / 1000, 0, 'f', 1)
                     .arg(ok ? QString() : QStringLiteral(" FAILED ") + error);
        std::fprintf(stderr, "  %s: %.1f ms (alone %.1f ms)\n", op.toUtf8().constData(), r.program, r.raw);
        add(r, QStringLiteral("≤ 200 ms"), r.program <= 200 && ok);
    };
    if (wanted(backupOp))
        row(backupOp, [&](Backup::Progress *p) { return Backup::snapshot(file, &error, nullptr, p); });
    if (wanted(restoreOp)) {
        if (!QFileInfo::exists(file) && !Backup::snapshot(file, &error))
            std::fprintf(stderr, "cannot take the backup: %s\n", error.toUtf8().constData());
        QStringList kept;
        row(restoreOp, [&](Backup::Progress *p) {
            kept << QString();
            return Backup::restore(file, &error, &kept.last(), {}, p) == Backup::RestoreResult::Restored;
        });
        for (const QString &f : std::as_const(kept))
            QFile::remove(f);
    }
    QFile::remove(file);
}

void printPlans()
{
    const QDate today = Clock::today();
    const QString card = ShopGenerator::cardNumber(7);
    HistoryConditions month;
    month.allDates = false;
    month.from = today.addMonths(-1);
    month.to = today;
    // A card looked up in the sale window: the statements of the look-up.
    QStringList lookUp;
    auto saleWindow = [] {
        return qobject_cast<SaleOrReturnWindow *>(openChild(QStringLiteral("saleItem"), QStringLiteral("会员消费-增加积分")));
    };
    auto lookedUp = [&](const QStringList &keys) {
        if (lookUp.isEmpty())
            if (SaleOrReturnWindow *sale = saleWindow())
                lookUp = statementsRunBy([&] {
                    QLineEdit *box = sale->panel()->cardBox();
                    box->setFocus();
                    box->setText(card);
                    QTest::keyClick(box, Qt::Key_Return);
                    Measure::settle(50);
                });
        return ranWith(lookUp, keys);
    };
    auto duplicate = [](MemberRules::Detail d, const char *column, std::optional<QString> loaded) {
        return ranWith(statementsRunBy([&] { MemberRules::sharedBy(d, QStringLiteral("x"), loaded); }),
                       {QString::fromUtf8(column)});
    };
    struct P
    {
        const char *what;
        std::function<Statement()> statement;
    };
    const QList<P> plans = {
        {"birthdays",
         [&] {
             Birthdays::queryBirthdays(today, 1);
             return heldBy(shopDb->birthdayList());
         }},
        {"lapsed customers",
         [&] {
             Birthdays::queryLapsedCustomers(Birthdays::lapsedCutOff(today, 6));
             return heldBy(shopDb->lapsedCustomers());
         }},
        {"member list",
         [] {
             const QString caption = QStringLiteral("会员档案管理");
             closeChild(caption);
             openChild(QStringLiteral("memberListItem"), caption);
             const Statement s = heldBy(shopDb->memberList());
             closeChild(caption);
             return s;
         }},
        {"duplicate 手机", [&] { return duplicate(MemberRules::Detail::Mobile, "手机", std::nullopt); }},
        {"duplicate 身份证号", [&] { return duplicate(MemberRules::Detail::IdNumber, "身份证号", QStringLiteral("y")); }},
        {"duplicate 会员姓名", [&] { return duplicate(MemberRules::Detail::Name, "会员姓名", std::nullopt); }},
        {"duplicate QQ", [&] { return duplicate(MemberRules::Detail::QQ, "QQ", std::nullopt); }},
        {"remark list",
         [&] {
             SaleOrReturnWindow *sale = saleWindow();
             if (!sale)
                 return Statement{};
             return ranWith(statementsRunBy([&] {
                                pressArrow(sale->remarkBox);
                                sale->remarkBox->hidePopup();
                            }),
                            {QStringLiteral("备注")});
         }},
        {"card look-up", [&] { return lookedUp({QStringLiteral("from 会员卡信息 where 会员卡号")}); }},
        {"replaced card", [&] { return lookedUp({QStringLiteral("from 挂失记录")}); }},
        {"purchase history", [&] { return Statement{SaleSave::historyStatement(), SaleSave::historyValues(card)}; }},
        {"ledger whole", [] { return openedBy(PointsHistory::query, shopDb->ledgerHistory(), {}); }},
        {"ledger month", [&] { return openedBy(PointsHistory::query, shopDb->ledgerHistory(), month); }},
        {"ledger of a card",
         [&] {
             lookedUp({});
             if (SaleOrReturnWindow *sale = saleWindow())
                 sale->panel()->handOverPointsHistory();
             Measure::settle(100);
             closeChild(QStringLiteral("会员积分增减历史记录"));
             return heldBy(shopDb->ledgerHistory());
         }},
        {"consumption whole", [] { return openedBy(ConsumptionHistory::query, shopDb->consumptionHistory(), {}); }},
        {"consumption month", [&] { return openedBy(ConsumptionHistory::query, shopDb->consumptionHistory(), month); }},
        {"totals per member", [] { return openedBy(ConsumptionHistory::totals, shopDb->spendingSummary(), {}); }},
        {"next serial", [] { return Statement{largestSerialStatement(), {}}; }},
    };
    std::printf("\nEXPLAIN QUERY PLAN of the hot statements:\n");
    for (const P &p : plans) {
        Statement s;
        try {
            s = p.statement();
        } catch (const DbError &e) {
            std::fprintf(stderr, "bench: %s: %s\n", p.what, e.text.toUtf8().constData());
        }
        const QString plan = s.sql.isEmpty() ? QStringLiteral("(the program ran no such statement)") : g_raw->plan(s.sql, s.binds);
        std::printf("  %s %s\n", pad(QString::fromUtf8(p.what), 20).toUtf8().constData(), plan.toUtf8().constData());
    }
    closeChild(QStringLiteral("会员消费-增加积分"));
}

void printTable()
{
    std::printf("\n%s %10s %9s %7s %14s  %s\n", pad(QStringLiteral("operation"), 58).toUtf8().constData(), "program",
                "raw ms", "ratio", "peak MB (+MB)", "budget");
    for (const Result &r : std::as_const(g_results)) {
        const QString ratio = r.raw > 0 && r.program >= 0 ? QString::number(r.program / r.raw, 'f', 2) : QStringLiteral("-");
        const QString raw = r.raw >= 0 ? QString::number(r.raw, 'f', 1) : QStringLiteral("-");
        const QString mark = !r.met ? QString() : *r.met ? QStringLiteral("ok") : QStringLiteral("OVER");
        std::printf("%s %10.1f %9s %7s %7.0f (+%4.0f)  %s %-4s %s\n", pad(r.operation, 58).toUtf8().constData(),
                    r.program, raw.toUtf8().constData(), ratio.toUtf8().constData(), r.peakMb, r.growthMb,
                    pad(r.budget, 24).toUtf8().constData(), mark.toUtf8().constData(), r.note.toUtf8().constData());
    }
}

bool parse(const QStringList &args)
{
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args.at(i);
        auto next = [&]() -> QString { return i + 1 < args.size() ? args.at(++i) : QString(); };
        bool ok = true;
        if (a == QStringLiteral("--members"))
            g_options.size.members = next().toInt(&ok);
        else if (a == QStringLiteral("--ledger"))
            g_options.size.ledgerRows = next().toInt(&ok);
        else if (a == QStringLiteral("--consumption"))
            g_options.size.consumptionRows = next().toInt(&ok);
        else if (a == QStringLiteral("--photos"))
            g_options.size.photos = next().toInt(&ok);
        else if (a == QStringLiteral("--runs"))
            g_options.runs = qMax(1, next().toInt(&ok));
        else if (a == QStringLiteral("--db"))
            g_options.keptDatabase = next();
        else if (a == QStringLiteral("--only"))
            g_options.only = next();
        else if (a == QStringLiteral("--plans"))
            g_options.plans = true;
        else if (a == QStringLiteral("--grow-gb"))
            g_options.growGb = next().toDouble(&ok);
        else
            ok = false;
        if (!ok) {
            std::fprintf(stderr, "usage: %s [--members N] [--ledger N] [--consumption N] [--photos N] [--runs N] "
                                 "[--db FILE] [--only TEXT] [--plans] [--grow-gb N]\n",
                         args.value(0).toUtf8().constData());
            return false;
        }
    }
    return true;
}

QString sizeTag(const ShopSize &s)
{
    const QString tag = QStringLiteral("%1/%2/%3").arg(s.members).arg(s.ledgerRows).arg(s.consumptionRows);
    return g_options.growGb > 0 ? tag + QStringLiteral("+%1GB").arg(g_options.growGb) : tag;
}

// A shop of many years: the consumption table doubled by copies of its own
// rows until the file holds at least gb gigabytes.
bool growFile(const QString &file, double gb)
{
    RawDatabase raw(file);
    raw.run(QStringLiteral("PRAGMA journal_mode=OFF"));
    raw.run(QStringLiteral("PRAGMA synchronous=OFF"));
    while (QFileInfo(file).size() < gb * 1e9) {
        std::fprintf(stderr, "growing the consumption table: %.2f GB so far\n", QFileInfo(file).size() / 1e9);
        if (raw.run(QStringLiteral("insert into 消费记录 select * from 消费记录")) < 0)
            return false;
    }
    return true;
}

}  // namespace

// --- rows added for the suite's speed checks, which became rows here -------

// One card's rows of a ledger of the whole shop, found from the history
// window's 开始查询 (the card-number condition, every date).
void ledgerOneCardRows()
{
    const QString caption = QStringLiteral("会员积分增减历史记录");
    const QString op = QStringLiteral("one card in ") + caption;
    if (!wanted(op))
        return;
    const QString card = shopDb->scalar(QStringLiteral("select 会员卡号 from 流水记录 order by rowid limit 1 offset 1000")).toString();
    QWidget *w = openChild(QStringLiteral("ledgerHistoryItem"), caption);
    Result r = timeRow(
        op, g_options.runs,
        [&](int) {
            child<QCheckBox>(w, "allDatesBox")->setChecked(true);
            child<QCheckBox>(w, "allOtherBox")->setChecked(false);
            child<QLineEdit>(w, "valueEdit")->setText(card);
            QPushButton *query = buttonWithText(w, QStringLiteral("开始查询"));
            return timed([query] { query->click(); }, 300);
        },
        [&](int) { g_raw->run(QStringLiteral("select * from 流水记录 where 会员卡号 = ? order by 日期,会员卡号"), {card}); });
    add(r, QStringLiteral("≤ 200 ms"), r.program <= 200);
    closeChild(caption);
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The program's own fonts, translations and keys, as its start sets them.
    DesktopSetup::install(&app);
    // A blinking text cursor repaints twice a second, so a focused line edit
    // would never let a window fall quiet and its blinks would count as work.
    QApplication::setCursorFlashTime(0);
    if (!parse(app.arguments()))
        return 2;

    QTemporaryDir folder;
    ProgramFolder::setPath(folder.path());
    QDir(folder.path()).mkpath(QStringLiteral("database"));
    QDir(folder.path()).mkpath(QStringLiteral("backup"));
    // Start-up reminders as a shop that wants the birthday reminder; no
    // resolution hint and no stock alert in the way.
    {
        QFile ini(ProgramFolder::file(QStringLiteral("myini.ini")));
        ini.open(QIODevice::WriteOnly);
        ini.write("[程序参数]\n提醒=1\n提醒1=0\n分辨率提示=已\n");
    }

    const QDate today = QDate::currentDate();
    const QString programDb = ShopDatabase::databasePath();
    QString source = g_options.keptDatabase.isEmpty() ? programDb : QFileInfo(g_options.keptDatabase).absoluteFilePath();
    const QString tagFile = source + QStringLiteral(".size");
    const bool reuse = !g_options.keptDatabase.isEmpty() && QFileInfo::exists(source) && [&] {
        QFile f(tagFile);
        return f.open(QIODevice::ReadOnly) && QString::fromUtf8(f.readAll()) == sizeTag(g_options.size) + dateText(today);
    }();
    double t = nowMs();
    if (!reuse) {
        std::fprintf(stderr, "generating %d members, %d ledger rows, %d consumption rows...\n", g_options.size.members,
                     g_options.size.ledgerRows, g_options.size.consumptionRows);
        const QString error = ShopGenerator::generate(source, g_options.size, today);
        if (!error.isEmpty()) {
            std::fprintf(stderr, "generation failed: %s\n", error.toUtf8().constData());
            return 1;
        }
        if (g_options.growGb > 0 && !growFile(source, g_options.growGb))
            return 1;
        QFile f(tagFile);
        if (!g_options.keptDatabase.isEmpty() && f.open(QIODevice::WriteOnly))
            f.write((sizeTag(g_options.size) + dateText(today)).toUtf8());
        std::fprintf(stderr, "generated in %.1f s\n", (nowMs() - t) / 1000);
    }
    if (source != programDb && !QFile::link(source, programDb)) {
        std::fprintf(stderr, "cannot link %s\n", programDb.toUtf8().constData());
        return 1;
    }
    t = nowMs();
    const QString photoError = ShopGenerator::writePhotos(ProgramFolder::file(QStringLiteral("memberphoto")), g_options.size);
    if (!photoError.isEmpty()) {
        std::fprintf(stderr, "%s\n", photoError.toUtf8().constData());
        return 1;
    }
    std::fprintf(stderr, "%d photos written in %.1f s\n", g_options.size.photos, (nowMs() - t) / 1000);

    Msg::setTestMode(true);
    startupRows();
    startWithCheckRows();
    shopDb = new ShopDatabase;
    QString error;
    if (!shopDb->open(programDb, &error)) {
        std::fprintf(stderr, "cannot open the database: %s\n", error.toUtf8().constData());
        return 1;
    }
    loginWindow = new LoginWindow;
    RawDatabase raw(programDb);
    g_raw = &raw;
    // Warm the page cache once, as a shop's machine has it after a while.
    raw.run(QStringLiteral("select count(*) from 流水记录"));
    raw.run(QStringLiteral("select count(*) from 消费记录"));

    loginRows();
    // Leave the birthday reminder closed from here on.
    if (mainWindow)
        mainWindow->startupBirthdayReminder = false;
    if (!mainWindow)
        startMainWindow();
    quietStatusBar();
    Measure::settle(300);
    historyRows();
    titleSortKeepingRowRows();
    memberListRows();
    saleWindowRows();
    saveRows();
    saveDuringCountRows();
    writeDuringCountRows();
    BusyTill::saveWhileCountingRows();
    BusyTill::lookUpsWhileCountingRow();
    BusyTill::reopenAfterSortRows();
    BusyTill::openWhileLockedRows();
    memoryRows();
    backupAndRestoreRows();
    ledgerOneCardRows();

    std::printf("shop: %d members, %d ledger rows, %d consumption rows, %d photos; medians of %d runs "
                "(look-ups: 30 or more)\n",
                g_options.size.members, g_options.size.ledgerRows, g_options.size.consumptionRows,
                g_options.size.photos, g_options.runs);
    printTable();
    std::fflush(stdout);  // before the plans' own work writes its notes to stderr
    if (g_options.plans)
        printPlans();
    std::fflush(stdout);

    g_raw = nullptr;
    endProgram();
    return 0;
}
