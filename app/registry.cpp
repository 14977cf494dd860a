#include "app/registry.h"

#include "app/exitbackupwindow.h"
#include "app/shopappearancewindow.h"
#include "app/operatorswindow.h"
#include "app/receiptsettingswindow.h"
#include "app/aboutwindow.h"
#include "app/lockwindow.h"
#include "app/mainwindow.h"
#include "app/maintenance.h"
#include "app/newoperatorwindow.h"
#include "app/editoperatorwindow.h"
#include "app/changepasswordwindow.h"
#include "app/deletehistorywindow.h"
#include "members/duplicatecheckwindow.h"
#include "members/memberimportwindow.h"
#include "members/sheetnamehelpwindow.h"
#include "members/cardreplacementwindow.h"
#include "members/replacementhistorywindow.h"
#include "members/memberinfowindow.h"
#include "members/cardtypeeditwindow.h"
#include "members/verballosswindow.h"
#include "members/verballosshistorywindow.h"
#include "members/cardtypeswindow.h"
#include "members/camerawindow.h"
#include "members/memberstatisticswindow.h"
#include "members/birthdayreminderwindow.h"
#include "members/memberlistwindow.h"
#include "members/newmemberwindow.h"
#include "members/editmemberwindow.h"
#include "points/salewindow.h"
#include "points/pointsruleswindow.h"
#include "points/memberbonuswindow.h"
#include "points/goodsimportwindow.h"
#include "points/exchangewindow.h"
#include "points/spendingsummarywindow.h"
#include "points/giftstockwindow.h"
#include "points/stockalertwindow.h"
#include "points/giftusehistorywindow.h"
#include "points/goodscataloguewindow.h"
#include "points/stockinwindow.h"
#include "points/stockinhistorywindow.h"
#include "points/allmembersbonuswindow.h"
#include "points/returnwindow.h"
#include "points/ledgerhistorywindow.h"
#include "points/cashratewindow.h"
#include "points/consumptionhistorywindow.h"
#include "points/newgoodswindow.h"
#include "points/editgoodswindow.h"
#include "points/giftpickerwindow.h"
#include "sms/smssettingswindow.h"
#include "sms/smsrecipientswindow.h"
#include "sms/smstextwindow.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

namespace Registry {
namespace {
// Modal windows that live for the run, by the menu item (or key) that opens them.
QHash<QString, std::function<void()>> g_openers;
// Work windows that open inside the main window, by their menu item.
QHash<QString, std::function<QWidget *()>> g_children;
QList<QPointer<QWidget>> g_runWindows;
bool g_created = false;

// Keeps a window that lives for the run, to free it at the end.
template <class W>
W *keep(W *w)
{
    g_runWindows.append(w);
    return w;
}

// A modal window that lives for the run, opened by the given items.
template <class W>
W *modal(W *w, std::initializer_list<const char *> items)
{
    keep(w);
    for (const char *item : items)
        g_openers.insert(QString::fromLatin1(item), [w] { w->exec(); });
    return w;
}

void createChildFactories()
{
    g_children.insert(QStringLiteral("saleItem"), [] { return new SaleWindow; });
    g_children.insert(QStringLiteral("returnItem"), [] { return new ReturnWindow; });
    g_children.insert(QStringLiteral("exchangeItem"), [] { return new ExchangeWindow; });
    g_children.insert(QStringLiteral("memberListItem"), [] { return new MemberListWindow; });
    g_children.insert(QStringLiteral("memberStatisticsItem"), [] { return new MemberStatisticsWindow; });
    g_children.insert(QStringLiteral("ledgerHistoryItem"), [] { return new LedgerHistoryWindow; });
    g_children.insert(QStringLiteral("consumptionHistoryItem"), [] { return new ConsumptionHistoryWindow; });
}
}  // namespace

void createRunWindows()
{
    if (g_created)
        return;
    g_created = true;
    createChildFactories();

    // Administration.
    modal(new OperatorsWindow(keep(new NewOperatorWindow), keep(new EditOperatorWindow)), {"operatorsItem"});
    modal(new ChangePasswordWindow, {"changePasswordItem"});
    // The lock and the receipt settings window are made afresh at each use.
    setOpener(QStringLiteral("lockButton"), [] { Lock::run(mainWindow); });
    setOpener(QStringLiteral("receiptSettingsItem"), [] {
        ReceiptSettingsWindow w;
        w.exec();
    });
    modal(new ShopAppearanceWindow, {"shopAppearanceItem"});
    modal(new AboutWindow, {"aboutItem"});
    // Backup, restore and data maintenance, with the daily backup on closing.
    Maintenance::install(keep(new ExitBackupWindow), keep(new DeleteHistoryWindow));

    // Members. The member list opens the add, change and import windows by
    // their class names; the add window opens the duplicate-prompt switch.
    modal(new CardTypesWindow(keep(new CardTypeEditWindow)), {"cardTypesItem"});
    modal(new NewMemberWindow, {"NewMemberWindow"});
    modal(new EditMemberWindow, {"EditMemberWindow"});
    modal(new DuplicateCheckWindow, {"DuplicateCheckWindow"});
    modal(new MemberImportWindow, {"MemberImportWindow"});
    modal(new SheetNameHelpWindow, {"SheetNameHelpWindow"});
    keep(new CameraWindow);
    memberInfoWindow = modal(new MemberInfoWindow, {"memberInfoItem"});
    verbalLossWindow = modal(new VerbalLossWindow, {"verbalLossItem"});
    cardReplacementWindow = modal(new CardReplacementWindow, {"cardReplacementItem"});
    verbalLossHistoryWindow = modal(new VerbalLossHistoryWindow, {"verbalLossHistoryItem"});
    replacementHistoryWindow = modal(new ReplacementHistoryWindow, {"replacementHistoryItem"});
    BirthdayReminderWindow *birthdays = modal(new BirthdayReminderWindow, {"birthdayReminderItem"});
    if (mainWindow)
        mainWindow->sendBirthdayMessages = [birthdays] { birthdays->sendGreetings(); };

    // Points, goods and gifts.
    modal(new PointsRulesWindow, {"pointsRulesItem"});
    modal(new MemberBonusWindow, {"memberBonusItem"});
    modal(new AllMembersBonusWindow, {"allMembersBonusItem"});
    // The exchange window's gift picker and cash ratio window.
    giftPicker = keep(new GiftPickerWindow);
    modal(new CashRateWindow, {"CashRateWindow"});
    // The consumption history opens the totals per member.
    modal(new SpendingSummaryWindow, {"SpendingSummaryWindow"});
    modal(new GoodsCatalogueWindow(keep(new NewGoodsWindow), keep(new EditGoodsWindow), keep(new GoodsImportWindow)), {"goodsCatalogueItem"});
    // The stock list fills the stock-in window, then clicks the hidden item
    // stockInItem that opens it.
    modal(new GiftStockWindow(modal(new StockInWindow, {"stockInItem"})), {"giftStockItem"});
    modal(new StockAlertWindow, {"stockAlertItem"});
    modal(new StockInHistoryWindow, {"stockInHistoryItem"});
    modal(new GiftUseHistoryWindow, {"giftUseHistoryItem"});

    // Text messages: the settings window with the one sender, the text
    // dialog and the recipient chooser.
    modal(new SmsSettingsWindow, {"smsSettingsItem"});
    keep(new SmsTextWindow);
    keep(new SmsRecipientsWindow);
}

void destroyRunWindows()
{
    g_openers.clear();
    g_children.clear();
    for (const QPointer<QWidget> &w : g_runWindows)
        delete w.data();
    g_runWindows.clear();
    g_created = false;
}

QList<QWidget *> runWindows()
{
    QList<QWidget *> windows;
    for (const QPointer<QWidget> &w : std::as_const(g_runWindows))
        if (w)
            windows.append(w.data());
    return windows;
}

bool open(const QString &item)
{
    const auto it = g_openers.constFind(item);
    if (it == g_openers.constEnd())
        return false;
    it.value()();
    return true;
}

void setOpener(const QString &item, std::function<void()> opener) { g_openers.insert(item, std::move(opener)); }

QWidget *createChild(const QString &item)
{
    const auto it = g_children.constFind(item);
    return it == g_children.constEnd() ? nullptr : it.value()();
}

void setChildFactory(const QString &item, std::function<QWidget *()> factory)
{
    g_children.insert(item, std::move(factory));
}
}  // namespace Registry
