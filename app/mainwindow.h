#pragma once
// The main window: the frame in which the work windows open, with the menus,
// the tool bar, the status bar and the start-up reminders.
#include "platform/navigator.h"

#include <QAction>
#include <QColor>
#include <QDate>
#include <QHash>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>
#include <functional>
#include <optional>

class QMdiArea;
class QMdiSubWindow;
class QToolBar;
class QToolButton;
class MarqueeLabel;

class MainWindow : public QMainWindow, public Navigator
{
    Q_OBJECT
public:
    MainWindow();
    ~MainWindow() override;

    // Reads the settings, opens the database and runs the log-in; shows the
    // window after a successful log-in. False: the program must end.
    bool start();
    // The parts of start() that only read the settings file (also used by
    // tests and by the settings windows that change the look).
    void applySettings();

    // Menu items and tool buttons by their names ("saleItem", "saleButton").
    QAction *action(const QString &name) const override;
    QToolButton *toolButton(const QString &name) const;
    const QStringList &actionNames() const { return m_actionNames; }
    // A click on a menu item made by program code; a disabled item does nothing.
    void click(const QString &name) override;
    bool handOverPreFiltered(const QString &name) override;
    // Opens what the registry wires to an item or a window's name.
    bool open(const QString &item) override;

    // Brings an open child window with this exact caption forward.
    bool activateChild(const QString &caption);
    QMdiArea *mdiArea() const { return m_mdi; }

    // Ends the program without the exit question and without the daily backup
    // (restore and initialisation).
    void endWithoutQuestion();
    // The database file was put aside or replaced under this copy: says so
    // once (not again when a window's box has said it) and ends without
    // saving anything more, once every open box has returned.
    void endAsReplaced();

    // Tests that do not look at the start-up reminders switch them off.
    bool startupTimersEnabled = true;
    bool startupBirthdayReminder = true;
    bool startupStockReminder = true;
    QString resolutionHint;
    QString backgroundPicture;
    QDate startDay;

    // Hooks filled when their windows exist.
    std::function<void()> sendBirthdayMessages;  // the birthday reminder's sendGreetings()
    std::function<void()> onClose;                // daily backup on closing

    QLabel *backgroundImage = nullptr;
    QLabel *shopNameLabel = nullptr;
    QLabel *titleLabel = nullptr;
    QLabel *operatorLabel = nullptr;
    MarqueeLabel *advertMarquee = nullptr;
    QLabel *clockLabel = nullptr;
    // The last failure of a message that went out on its own.
    QLabel *smsNote = nullptr;
    QToolBar *toolBar = nullptr;
    QTimer birthdayTimer, stockAlertTimer, resolutionHintTimer;

public slots:
    void remindBirthdays();
    void remindStockAlert();
    void showResolutionHint();
    void placeCentreLabels();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    // After the log-in on a damaged database: every menu item off except
    // the restore, the exit and the help.
    void keepOnlyRestore();
    void buildMenus();
    void buildToolBar();
    void buildStatusBar();
    void fitToolBar();
    void onMenu(const QString &name);
    void openChild(const QString &name, const QString &caption);
    void openHelp();
    void updateClock();

    QMdiArea *m_mdi = nullptr;
    QHash<QString, QAction *> m_actions;
    QStringList m_actionNames;
    QHash<QString, QToolButton *> m_toolButtons;
    QTimer m_clockTimer;
    bool m_shown = false;
    int m_toolBarWidthBeside = 0;  // the tool bar with captions beside the images
    bool m_closeWithoutQuestion = false;
    bool m_replacedSaid = false;
};

extern MainWindow *mainWindow;

// Said at start when SQLite's quick check finds the database damaged.
extern const QString DamagedDatabaseText;

// Colours of the settings file (0x00BBGGRR as a decimal number): the colour,
// or nothing when the text is not such a number; and back.
std::optional<QColor> colourFromSetting(const QString &text);
QString settingFromColour(const QColor &c);

// The bold 楷体 of the shop name and the program title.
QFont kaiTiFont(int pixelSize);

// Child windows: menu item → caption (also the search key).
QString childWindowCaption(const QString &menuItem);
