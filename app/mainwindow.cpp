#include "app/mainwindow.h"

#include "data/shopdatabase.h"
#include "app/loginwindow.h"
#include "app/permissions.h"
#include "app/progresswindow.h"
#include "app/registry.h"
#include "app/startup.h"
#include "platform/clock.h"
#include "platform/inifile.h"
#include "platform/marqueelabel.h"
#include "platform/msgbox.h"
#include "platform/programfolder.h"
#include "platform/shellopen.h"
#include "platform/textutil.h"
#include "sms/sender.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <optional>

MainWindow *mainWindow = nullptr;

const QString DamagedDatabaseText = QStringLiteral(
    "数据库文件已损坏！为了不再写入损坏的文件，软件现在只能进行数据恢复：请用系统管理员登录，"
    "通过“系统设置”菜单的“数据恢复”恢复最近的备份（每天的自动备份在软件目录下的“backup”文件夹中）。");

namespace {
const QString Title = QStringLiteral("会员积分管理系统");
const QString Version = QStringLiteral("V8.1");
const int ShopNameLineHeight = 57;  // the shop name label's height for one line

// The caption: the shop name on one line (each line break a blank), set
// apart from the program's name and version; with no shop name, the
// program's name and version alone.
QString captionFor(const QString &shopName)
{
    QString oneLine;
    for (const QChar c : shopName) {
        const bool lineBreak = c == u'\n' || c == u'\r';
        if (!lineBreak)
            oneLine += c;
        else if (!oneLine.endsWith(u' '))
            oneLine += u' ';
    }
    oneLine = Text::trim(oneLine);
    return oneLine.isEmpty() ? Title + Version : oneLine + QStringLiteral(" - ") + Title + Version;
}

struct ChildWindow {
    const char *item;
    const char *caption;
};
const ChildWindow ChildWindows[] = {
    {"memberListItem", "会员档案管理"},
    {"memberStatisticsItem", "会员信息统计查询"},
    {"saleItem", "会员消费-增加积分"},
    {"returnItem", "会员退/换货减少积分"},
    {"exchangeItem", "会员积分兑换"},
    {"ledgerHistoryItem", "会员积分增减历史记录"},
    {"consumptionHistoryItem", "查询会员消费记录"},
};

// The menu in menu order; "-" is a separator line, a leading "!" an item
// that exists but is not shown.
struct MenuGroup {
    const char *caption;
    QList<QPair<QString, QString>> items;
};

QList<MenuGroup> menuLayout()
{
    auto item = [](const char *name, const char *caption) {
        return QPair<QString, QString>(QString::fromUtf8(name), QString::fromUtf8(caption));
    };
    const QPair<QString, QString> sep(QStringLiteral("-"), QString());
    return {
        {"系统设置",
         {item("changePasswordItem", "修改操作人员登录密码"),
          item("operatorsItem", "操作人员及权限设置"),
          item("receiptSettingsItem", "店铺名称及小票打印设置"),
          item("shopAppearanceItem", "修改店铺名称、背景图片、滚动字幕"),
          item("smsSettingsItem", "短信功能设置"), sep,
          item("backupItem", "数据备份"),
          item("restoreItem", "数据恢复"),
          item("deleteHistoryItem", "历史数据删除"),
          item("initialiseItem", "数据初始化"), sep,
          item("clearMemberPointsItem", "单个会员积分清零"),
          item("clearAllPointsItem", "全部会员卡内积分清零"), sep,
          item("exitItem", "退出系统")}},
        {"会员管理",
         {item("pointsRulesItem", "会员类型自动升级/积分规则设置"),
          item("cardTypesItem", "会员类型设置"),
          item("memberListItem", "会员档案管理/新增会员"),
          item("memberInfoItem", "会员信息查询"),
          item("memberStatisticsItem", "会员信息统计查询"),
          item("verbalLossItem", "会员卡口头挂失/取消口头挂失"),
          item("cardReplacementItem", "会员卡正式挂失/换卡"), sep,
          item("memberBonusItem", "单个会员赠送积分"),
          item("allMembersBonusItem", "全部会员赠送积分")}},
        {"基本业务",
         {item("saleItem", "会员消费-增加积分"),
          item("returnItem", "会员退/换货减少积分"),
          item("exchangeItem", "会员积分兑换")}},
        {"商品档案管理",
         {item("goodsCatalogueItem", "商品档案管理")}},
        {"礼品管理",
         {item("giftStockItem", "礼品库存管理/礼品入库"),
          item("stockInHistoryItem", "礼品入库历史记录"),
          item("giftUseHistoryItem", "礼品使用历史记录"),
          item("stockAlertItem", "礼品库存警戒提醒"),
          item("!stockInItem", "礼品入库")}},
        {"查询报表",
         {item("ledgerHistoryItem", "会员积分增减历史记录"),
          item("consumptionHistoryItem", "会员消费记录"),
          item("verbalLossHistoryItem", "会员卡口头挂失历史记录"),
          item("replacementHistoryItem", "会员卡正式挂失/换卡历史记录"),
          item("birthdayReminderItem", "会员生日/流失客户提醒")}},
        {"系统帮助", {item("helpItem", "帮助"), item("aboutItem", "关于")}},
    };
}

struct ToolButtonDef {
    const char *name;
    const char *caption;
    const char *clicks;  // the menu item it clicks, empty for its own action
    QStyle::StandardPixmap icon;
};
const ToolButtonDef ToolButtons[] = {
    {"saleButton", "会员消费/增加积分", "saleItem", QStyle::SP_DialogApplyButton},
    {"returnButton", "会员退/换货减少积分", "returnItem", QStyle::SP_ArrowBack},
    {"exchangeButton", "会员积分兑换", "exchangeItem", QStyle::SP_DialogYesButton},
    {"memberListButton", "会员档案管理/新增会员", "memberListItem", QStyle::SP_FileDialogDetailedView},
    {"memberInfoButton", "会员信息查询", "memberInfoItem", QStyle::SP_FileDialogContentsView},
    {"helpButton", "系统帮助", "helpItem", QStyle::SP_DialogHelpButton},
    {"lockButton", "暂时离开", "", QStyle::SP_BrowserStop},
    {"exitButton", "退出", "", QStyle::SP_DialogCloseButton},
};
}  // namespace

QFont kaiTiFont(int pixelSize)
{
    QFont f;
    f.setFamilies({QStringLiteral("楷体_GB2312"), QStringLiteral("KaiTi"), QStringLiteral("AR PL UKai CN"),
                   QStringLiteral("WenQuanYi Zen Hei")});
    f.setPixelSize(pixelSize);
    f.setBold(true);
    return f;
}

// Settings colours are 0x00BBGGRR integers.
std::optional<QColor> colourFromSetting(const QString &text)
{
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok || v < 0 || v > 0xFFFFFF)
        return std::nullopt;
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

QString settingFromColour(const QColor &c)
{
    return QString::number(c.red() | (c.green() << 8) | (c.blue() << 16));
}

QString childWindowCaption(const QString &menuItem)
{
    for (const ChildWindow &c : ChildWindows)
        if (menuItem == QLatin1String(c.item))
            return QString::fromUtf8(c.caption);
    return QString();
}

MainWindow::MainWindow()
{
    setObjectName(QStringLiteral("mainWindow"));
    setAttribute(Qt::WA_QuitOnClose, true);
    QFont f = font();
    f.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Zen Hei")});
    f.setPixelSize(13);
    setFont(f);

    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("mdiArea"));
    m_mdi->setBackground(QColor(0xEE, 0xF3, 0xFA));
    setCentralWidget(m_mdi);
    // Each work window keeps its own state when another comes forward: a
    // window the user restored is not maximised again by the area.
    m_mdi->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    m_mdi->viewport()->installEventFilter(this);

    backgroundImage = new QLabel(m_mdi->viewport());
    backgroundImage->setObjectName(QStringLiteral("backgroundImage"));
    backgroundImage->setScaledContents(true);
    backgroundImage->hide();

    auto makeLabel = [this](const char *name, int height) {
        auto *l = new QLabel(m_mdi->viewport());
        l->setObjectName(QString::fromLatin1(name));
        l->setFont(kaiTiFont(60));
        l->setAlignment(Qt::AlignCenter);
        l->setAttribute(Qt::WA_TranslucentBackground);
        l->setFixedHeight(height);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, Qt::blue);
        l->setPalette(p);
        return l;
    };
    shopNameLabel = makeLabel("shopNameLabel", ShopNameLineHeight);
    titleLabel = makeLabel("titleLabel", 65);
    titleLabel->setText(QStringLiteral("会 员 积 分 管 理 系 统"));

    buildMenus();
    buildToolBar();
    buildStatusBar();

    for (QTimer *t : {&birthdayTimer, &stockAlertTimer, &resolutionHintTimer})
        t->setSingleShot(true);
    birthdayTimer.setObjectName(QStringLiteral("birthdayTimer"));
    stockAlertTimer.setObjectName(QStringLiteral("stockAlertTimer"));
    resolutionHintTimer.setObjectName(QStringLiteral("resolutionHintTimer"));
    birthdayTimer.setInterval(100);
    stockAlertTimer.setInterval(1000);
    resolutionHintTimer.setInterval(100);
    connect(&birthdayTimer, &QTimer::timeout, this, &MainWindow::remindBirthdays);
    connect(&stockAlertTimer, &QTimer::timeout, this, &MainWindow::remindStockAlert);
    connect(&resolutionHintTimer, &QTimer::timeout, this, &MainWindow::showResolutionHint);

    startDay = Clock::today();
    HistoryAutoQuery = true;
    applySettings();
}

MainWindow::~MainWindow()
{
    if (mainWindow == this)
        mainWindow = nullptr;
}

void MainWindow::buildMenus()
{
    menuBar()->setFocusPolicy(Qt::NoFocus);
    for (const MenuGroup &g : menuLayout()) {
        QMenu *menu = menuBar()->addMenu(QString::fromUtf8(g.caption));
        for (const auto &[rawName, caption] : g.items) {
            if (rawName == QLatin1String("-")) {
                menu->addSeparator();
                continue;
            }
            // An invisible item stays out of the menu but can still be clicked
            // by program code (a hidden QAction would ignore triggers).
            const bool hidden = rawName.startsWith(QLatin1Char('!'));
            const QString name = hidden ? rawName.mid(1) : rawName;
            auto *a = new QAction(caption, this);
            a->setObjectName(name);
            if (!hidden)
                menu->addAction(a);
            connect(a, &QAction::triggered, this, [this, name] { onMenu(name); });
            m_actions.insert(name, a);
            m_actionNames.append(name);
        }
    }
}

void MainWindow::buildToolBar()
{
    toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("toolBar"));
    toolBar->setMovable(false);
    toolBar->setFocusPolicy(Qt::NoFocus);
    toolBar->setIconSize(QSize(32, 32));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QFont f = toolBar->font();
    f.setBold(true);
    f.setPixelSize(14);
    toolBar->setFont(f);
    addToolBar(Qt::TopToolBarArea, toolBar);
    for (const ToolButtonDef &d : ToolButtons) {
        auto *b = new QToolButton(toolBar);
        const QString name = QString::fromLatin1(d.name);
        b->setObjectName(name);
        b->setText(QString::fromUtf8(d.caption));
        b->setIcon(style()->standardIcon(d.icon));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        // A window that closes hands the focus back to the main window, which
        // would give it to the first button here; a stray Enter would then
        // open that button's window.
        b->setFocusPolicy(Qt::NoFocus);
        toolBar->addWidget(b);
        m_toolButtons.insert(name, b);
        const QString target = QString::fromLatin1(d.clicks);
        if (!target.isEmpty()) {
            connect(b, &QToolButton::clicked, this, [this, target] { click(target); });
            // The button follows its menu item's enabled state.
            if (QAction *a = action(target))
                connect(a, &QAction::changed, b, [a, b] { b->setEnabled(a->isEnabled()); });
        } else if (name == QLatin1String("exitButton")) {
            connect(b, &QToolButton::clicked, this, &QWidget::close);
        } else {
            connect(b, &QToolButton::clicked, this, [name] { Registry::open(name); });
        }
    }
    m_toolBarWidthBeside = toolBar->sizeHint().width();
}

void MainWindow::buildStatusBar()
{
    QStatusBar *sb = statusBar();
    sb->setObjectName(QStringLiteral("statusBar"));
    operatorLabel = new QLabel(sb);
    operatorLabel->setObjectName(QStringLiteral("operatorLabel"));
    operatorLabel->setAlignment(Qt::AlignCenter);
    operatorLabel->setMinimumWidth(180);
    advertMarquee = new MarqueeLabel(sb);
    advertMarquee->setObjectName(QStringLiteral("advertMarquee"));
    QPalette p = advertMarquee->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    advertMarquee->setPalette(p);
    advertMarquee->setScrollDelay(20);
    clockLabel = new QLabel(sb);
    clockLabel->setObjectName(QStringLiteral("clockLabel"));
    clockLabel->setAlignment(Qt::AlignCenter);
    clockLabel->setMinimumWidth(220);
    sb->addWidget(operatorLabel);
    sb->addWidget(advertMarquee, 1);
    smsNote = new QLabel(sb);
    smsNote->setObjectName(QStringLiteral("smsNote"));
    smsNote->hide();
    connect(Sms::Notices::instance(), &Sms::Notices::failed, smsNote, [this](const QString &note, const QString &what) {
        // Elided so that a long gateway error leaves the clock its room.
        smsNote->setText(smsNote->fontMetrics().elidedText(note, Qt::ElideRight, 360));
        smsNote->setToolTip(note);
        smsNote->setProperty("kind", what);
        smsNote->show();
    });
    // A later message of the same kind that goes through ends the note.
    connect(Sms::Notices::instance(), &Sms::Notices::sent, smsNote, [this](const QString &what) {
        if (smsNote->property("kind").toString() != what)
            return;
        smsNote->hide();
        smsNote->clear();
        smsNote->setToolTip(QString());
        smsNote->setProperty("kind", QString());
    });
    sb->addPermanentWidget(smsNote);
    sb->addPermanentWidget(clockLabel);
    connect(&m_clockTimer, &QTimer::timeout, this, &MainWindow::updateClock);
    m_clockTimer.start(1000);
    updateClock();
}

void MainWindow::updateClock()
{
    const QDateTime now = Clock::now();
    static const QLocale zh(QLocale::Chinese, QLocale::China);
    clockLabel->setText(zh.toString(now, QStringLiteral("yyyy年M月d日 dddd H:mm:ss")));
}

void MainWindow::applySettings()
{
    IniFile ini(Settings::path());
    const QString &S = Settings::Section;
    resolutionHint = ini.readString(S, QStringLiteral("分辨率提示"), QStringLiteral("未"));
    startupBirthdayReminder = ini.readBool(S, QStringLiteral("提醒"), true);
    startupStockReminder = ini.readBool(S, QStringLiteral("提醒1"), true);
    const QString shopName = ini.readString(S, QStringLiteral("店铺名称"), QString());
    const QString advert = ini.readString(S, QStringLiteral("广告语"), QString());
    const QString toolColour = ini.readString(S, QStringLiteral("工具文字颜色"), QStringLiteral("10485760"));
    const QString centreColour = ini.readString(S, QStringLiteral("中部文字颜色"), QStringLiteral("16711680"));
    const QString showCentre = ini.readString(S, QStringLiteral("显示中部文字"), QStringLiteral("是"));
    const QString defaultPicture = ProgramFolder::file(QStringLiteral("image/001.jpg"));
    backgroundPicture = ini.readString(S, QStringLiteral("背景"), defaultPicture);
    if (backgroundPicture.isEmpty())
        backgroundPicture = defaultPicture;

    setWindowTitle(captionFor(shopName));
    // A shop name may hold a line break: the label is then as tall as all
    // its lines need; one line keeps the default height.
    QString shownName = shopName;
    shownName.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    shopNameLabel->setText(shownName);
    const int lines = int(shownName.count(u'\n')) + 1;
    shopNameLabel->setFixedHeight(
        lines == 1 ? ShopNameLineHeight : qMax(ShopNameLineHeight * lines, shopNameLabel->sizeHint().height()));

    backgroundImage->hide();
    QPixmap pic;
    if (pic.load(backgroundPicture)) {
        backgroundImage->setPixmap(pic);
        backgroundImage->show();
    }

    advertMarquee->setText(advert);

    if (const auto c = colourFromSetting(toolColour)) {
        // The shop's colour for the buttons it may use; a disabled button
        // keeps the grey of the disabled look.
        QPalette p = toolBar->palette();
        for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
            p.setColor(g, QPalette::ButtonText, *c);
            p.setColor(g, QPalette::WindowText, *c);
        }
        toolBar->setPalette(p);
        for (QToolButton *b : std::as_const(m_toolButtons))
            b->setPalette(p);
    }

    // The centre labels: a colour that is not a number leaves both labels in
    // their colour and their visibility as they were (visible at start-up).
    if (const auto c = colourFromSetting(centreColour)) {
        for (QLabel *l : {shopNameLabel, titleLabel}) {
            QPalette p = l->palette();
            p.setColor(QPalette::WindowText, *c);
            l->setPalette(p);
        }
        const bool hide = showCentre == QStringLiteral("否");
        shopNameLabel->setVisible(!hide);
        titleLabel->setVisible(!hide);
    }
    placeCentreLabels();
}

void MainWindow::keepOnlyRestore()
{
    // Nothing may write into the damaged file: only the restore (for whoever
    // may use it), the exit, the help and the lock stay, and no start-up
    // reminder runs.
    static const QStringList kept = {QStringLiteral("restoreItem"), QStringLiteral("exitItem"),
                                     QStringLiteral("helpItem"), QStringLiteral("aboutItem")};
    for (const QString &name : std::as_const(m_actionNames))
        if (!kept.contains(name))
            action(name)->setEnabled(false);
    startupTimersEnabled = false;
}

bool MainWindow::start()
{
    startDay = Clock::today();
    HistoryAutoQuery = true;
    applySettings();

    if (!shopDb || !Startup::openDatabase())
        return false;
    if (!loginWindow)
        loginWindow = new LoginWindow;
    // The log-in's result waits for the check of the whole file, which ran
    // while the operator typed: nothing is written before it is known.
    const bool loggedIn = loginWindow->exec() == QDialog::Accepted;
    const Startup::Checked checked = Startup::finishCheck(loggedIn);
    if (checked == Startup::Checked::End)
        return false;
    if (checked == Startup::Checked::Damaged)
        keepOnlyRestore();
    // Without a window manager a maximise request is ignored: take the
    // screen's size first.
    if (QScreen *s = QGuiApplication::primaryScreen())
        setGeometry(s->availableGeometry());
    showMaximized();
    return true;
}

void MainWindow::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    if (!m_shown && startupTimersEnabled) {
        m_shown = true;
        // The three one-shot start-up reminders.
        birthdayTimer.start();
        stockAlertTimer.start();
        resolutionHintTimer.start();
    }
}

void MainWindow::remindBirthdays()
{
    birthdayTimer.stop();
    // The greeting finds out by itself, without holding up the window,
    // whether it is switched on and whom today it has yet to greet.
    if (sendBirthdayMessages) {
        try {
            sendBirthdayMessages();
        } catch (...) {
        }
    }
    if (startupBirthdayReminder)
        click(QStringLiteral("birthdayReminderItem"));
}

void MainWindow::remindStockAlert()
{
    stockAlertTimer.stop();
    if (startupStockReminder)
        click(QStringLiteral("stockAlertItem"));
}

void MainWindow::showResolutionHint()
{
    resolutionHintTimer.stop();
    if (resolutionHint != QStringLiteral("未"))
        return;
    Msg::box(this, QStringLiteral("温馨提示"),
             QStringLiteral("本软件使用的最佳电脑分辨率为1280*768，建议调整电脑分辨率为1280*768以便达到软件的最佳显示效果！"
                            "低于1280*768分辨率软件显示不全。如果软件显示不全而您又不清楚显示不全的原因，"
                            "可以联系我们，我们远程给你修改电脑设置(本提示只显示一次)。"),
             Msg::Icon::Information, Msg::Ok);
    if (Settings::write(QStringLiteral("分辨率提示"), QStringLiteral("已")))
        resolutionHint = QStringLiteral("已");
}

void MainWindow::placeCentreLabels()
{
    // Centred against the outer size of the window: the title in the middle,
    // the shop name two of its own heights above the middle.
    const QRect outer = frameGeometry();
    const QPoint origin = m_mdi->viewport()->mapTo(this, QPoint(0, 0));
    for (QLabel *l : {shopNameLabel, titleLabel})
        l->setFixedWidth(qMax(l->sizeHint().width(), 10));
    const int w = outer.width(), h = outer.height();
    // A name of more lines grows upwards, so its last line stays where a
    // one-line name stands, clear of the title.
    const int extraHeight = shopNameLabel->height() - ShopNameLineHeight;
    shopNameLabel->move((w - shopNameLabel->width()) / 2 - origin.x(),
                        (h - 4 * ShopNameLineHeight) / 2 - extraHeight - origin.y());
    titleLabel->move((w - titleLabel->width()) / 2 - origin.x(), (h - titleLabel->height()) / 2 - origin.y());
    backgroundImage->setGeometry(m_mdi->viewport()->rect());
    backgroundImage->lower();
}

void MainWindow::resizeEvent(QResizeEvent *e)
{
    QMainWindow::resizeEvent(e);
    fitToolBar();
    placeCentreLabels();
}

void MainWindow::fitToolBar()
{
    // Captions beside their images where the window is wide enough; on a
    // narrower screen (1024 pixels) under them, so every button, 退出 among
    // them, stays on the bar rather than behind its overflow arrow.
    if (!toolBar)
        return;
    const Qt::ToolButtonStyle style =
        m_toolBarWidthBeside <= width() ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonTextUnderIcon;
    for (QToolButton *b : std::as_const(m_toolButtons))
        if (b->toolButtonStyle() != style)
            b->setToolButtonStyle(style);
}

bool MainWindow::eventFilter(QObject *o, QEvent *e)
{
    if (o == m_mdi->viewport() && e->type() == QEvent::Resize)
        placeCentreLabels();
    return QMainWindow::eventFilter(o, e);
}

QAction *MainWindow::action(const QString &name) const { return m_actions.value(name); }
QToolButton *MainWindow::toolButton(const QString &name) const { return m_toolButtons.value(name); }

void MainWindow::click(const QString &name)
{
    if (QAction *a = action(name))
        a->trigger();  // a disabled action ignores the trigger
}

bool MainWindow::open(const QString &item) { return Registry::open(item); }

bool MainWindow::handOverPreFiltered(const QString &name)
{
    QAction *a = action(name);
    if (!a || !a->isEnabled())
        return false;
    HistoryAutoQuery = false;
    a->trigger();
    return true;
}

bool MainWindow::activateChild(const QString &caption)
{
    for (QMdiSubWindow *sub : m_mdi->subWindowList()) {
        if (sub->windowTitle() == caption) {
            if (sub->isMinimized())
                sub->showNormal();
            sub->setEnabled(true);
            sub->show();
            m_mdi->setActiveSubWindow(sub);
            sub->setFocus();
            return true;
        }
    }
    return false;
}

void MainWindow::openChild(const QString &name, const QString &caption)
{
    if (activateChild(caption))
        return;
    QWidget *w = Registry::createChild(name);
    if (!w)
        return;
    w->setWindowTitle(caption);
    QMdiSubWindow *sub = m_mdi->addSubWindow(w);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(caption);
    // Work windows open filling the work area, as a shop expects. Restored,
    // a window comes back at the size its content needs (within the work
    // area) in the top left corner; after that it keeps what the user gives it.
    const QSize frame = sub->size() - w->size();
    const QSize want = w->sizeHint().expandedTo(w->minimumSizeHint()) + frame;
    sub->setGeometry(QRect(QPoint(0, 0), want.boundedTo(m_mdi->viewport()->size())));
    sub->showMaximized();
    m_mdi->setActiveSubWindow(sub);
}

void MainWindow::openHelp()
{
    Shell::open(ProgramFolder::file(QStringLiteral("help.html")));
}

void MainWindow::onMenu(const QString &name)
{
    const QString ask = QStringLiteral("询问");
    if (name == QLatin1String("exitItem")) {
        close();
        return;
    }
    if (name == QLatin1String("helpItem")) {
        openHelp();
        return;
    }
    if (name == QLatin1String("shopAppearanceItem") || name == QLatin1String("smsSettingsItem")) {
        if (!isAdministrator()) {
            Msg::box(this, QStringLiteral("提示"),
                     QStringLiteral("只有系统管理员有设置的权限！请用系统管理员重新登录进行此项设置！"),
                     Msg::Icon::Error);
            return;
        }
    }
    if (name == QLatin1String("memberBonusItem") || name == QLatin1String("allMembersBonusItem")) {
        if (!isAdministrator()) {
            Msg::box(this, QStringLiteral("提示"),
                     QStringLiteral("只有系统管理员有此权限！请用系统管理员身份登陆后进行操作！"), Msg::Icon::Error);
            return;
        }
        if (name == QLatin1String("memberBonusItem")) {
            if (!Msg::confirm(this, ask, QStringLiteral("确实对单个会员赠送积分吗？")))
                return;
        } else {
            const QString q = QStringLiteral("确实对全部会员赠送积分吗？该操作不可恢复，所赠送的积分无法删除，请认真核对！");
            if (!Msg::confirmThreeTimes(this, q, {ask, ask, ask},
                                        {QString(), QStringLiteral("再次询问："), QStringLiteral("第三次询问：")}))
                return;
        }
    }
    const QString caption = childWindowCaption(name);
    if (!caption.isEmpty()) {
        openChild(name, caption);
        return;
    }
    Registry::open(name);
}

void MainWindow::endWithoutQuestion()
{
    m_closeWithoutQuestion = true;
    close();
}

void MainWindow::endAsReplaced()
{
    m_replacedSaid = m_replacedSaid || Msg::said(FileReplacedText);
    // Found while a box is open (a window's own error box, often saying
    // the same): that box and its window stay until it has returned.
    if (Msg::openBoxes() > 0) {
        Msg::afterBoxes(this, [this] { endAsReplaced(); });
        return;
    }
    // Found by a backup or a restore still running behind its progress
    // window: the box comes once the work has ended and the window is gone
    // (the operation itself calls this then, so one box, even on the way out).
    if (ProgressWindow::running()) {
        QTimer::singleShot(ProgressWindow::PollMs, this, [this] { endAsReplaced(); });
        return;
    }
    if (!m_replacedSaid) {
        m_replacedSaid = true;
        Msg::box(this, QStringLiteral("错误"), FileReplacedText, Msg::Icon::Error);
    }
    endWithoutQuestion();
}

void MainWindow::closeEvent(QCloseEvent *e)
{
    if (!m_closeWithoutQuestion) {
        if (!Msg::confirm(this, QStringLiteral("系统提示"), QStringLiteral("确实要退出本系统吗？"))) {
            e->ignore();
            return;
        }
        // The daily backup and the backup reminder.
        if (onClose)
            onClose();
        m_mdi->closeAllSubWindows();
    }
    // Ending without the question may come from the event loop of a modal
    // window (a dialog a work window opened, a sort that keeps the window
    // painting): the work windows then stay until the main window itself
    // is deleted, after the event loop has ended.
    e->accept();
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}
