#include "app/registry.h"

#include "app/beifentishi.h"
#include "app/beijing.h"
#include "app/caozuorenyuan.h"
#include "app/dayinshezhi.h"
#include "app/guanyu.h"
#include "app/guaqi.h"
#include "app/mainfrm.h"
#include "app/maintenance.h"
#include "app/xinzengcaozuorenyuan.h"
#include "app/xiugaicaozuoyuan.h"
#include "app/xiugaimima.h"
#include "app/zhengli.h"
#include "members/chongfutishi.h"
#include "members/daorufrm.h"
#include "members/gongzuobiaofrm.h"
#include "members/guashi.h"
#include "members/guashilishi.h"
#include "members/jifenchaxun.h"
#include "members/kaleibiexiugai.h"
#include "members/koutou.h"
#include "members/koutoujilu.h"
#include "members/leibie.h"
#include "members/paizhaofrm.h"
#include "members/quanbuhuiyuanfrm.h"
#include "members/shengrifrm.h"
#include "members/xinhuiyuan.h"
#include "members/xinzenghuiyuan.h"
#include "members/xiugaihuiyuan.h"
#include "points/Unit2.h"
#include "points/canshu.h"
#include "points/dangejifenfrm.h"
#include "points/daoru1.h"
#include "points/duihuanfrm.h"
#include "points/huizongchaxun.h"
#include "points/kucunchaxun.h"
#include "points/kucuntixing.h"
#include "points/lipinjilu.h"
#include "points/peijiankucun.h"
#include "points/ruku.h"
#include "points/rukujilu.h"
#include "points/songjifenfrm.h"
#include "points/tuihuofrm.h"
#include "points/xiangxijilu.h"
#include "points/xianjinbili.h"
#include "points/xiaofeijilu.h"
#include "points/xinshangpin.h"
#include "points/xiugaikucun.h"
#include "points/xuanzelipin.h"
#include "sms/duanxinfrm.h"
#include "sms/duanxinhuiyuanfrm.h"
#include "sms/duanxinneirongfrm.h"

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
    g_children.insert(QStringLiteral("N35"), [] { return new Tzengjiajifen; });
    g_children.insert(QStringLiteral("N36"), [] { return new Ttuihuo; });
    g_children.insert(QStringLiteral("N37"), [] { return new Tduihuan; });
    g_children.insert(QStringLiteral("N29"), [] { return new Txinhuiyuan; });
    g_children.insert(QStringLiteral("N31"), [] { return new Tquanbuhuiyuan; });
    g_children.insert(QStringLiteral("N39"), [] { return new Txiangxijilu; });
    g_children.insert(QStringLiteral("N43"), [] { return new Txiaofeijilu; });
}
}  // namespace

void createRunWindows()
{
    if (g_created)
        return;
    g_created = true;
    createChildFactories();

    // Administration.
    modal(new Tcaozuorenyuan(keep(new Txinzengcaozuorenyuan), keep(new Txiugaicaozuoyuan)), {"N2"});
    modal(new Txiugaimima, {"N11"});
    // The lock and the receipt settings window are made afresh at each use.
    setOpener(QStringLiteral("RzToolButton5"), [] { Lock::run(MAIN); });
    setOpener(QStringLiteral("N7"), [] {
        Tdayinshezhi w;
        w.exec();
    });
    modal(new Tbeijing, {"N15"});
    modal(new Tguanyu, {"N28"});
    // Backup, restore and data maintenance, with the daily backup on closing.
    Maintenance::install(keep(new Tbeifentishi), keep(new Tzhengli));

    // Members. The member list opens the add, change and import windows by
    // their class names; the add window opens the duplicate-prompt switch.
    modal(new Tleibie(keep(new Tkaleibiexiugai)), {"N10"});
    modal(new Txinzenghuiyuan, {"Txinzenghuiyuan"});
    modal(new Txiugaihuiyuan, {"Txiugaihuiyuan"});
    modal(new Tchongfutishi, {"Tchongfutishi"});
    modal(new Tdaoru, {"Tdaoru"});
    modal(new Tgongzuobiao, {"Tgongzuobiao"});
    keep(new Tpaizhao);
    jifenchaxun = modal(new Tjifenchaxun, {"N30"});
    koutou = modal(new Tkoutou, {"N32"});
    guashi = modal(new Tguashi, {"N33"});
    koutoujilu = modal(new Tkoutoujilu, {"N40"});
    guashilishi = modal(new Tguashilishi, {"N41"});
    Tshengri *birthdays = modal(new Tshengri, {"N42"});
    if (MAIN)
        MAIN->sendBirthdayMessages = [birthdays] { birthdays->SpeedButton1Click(); };

    // Points, goods and gifts.
    modal(new Tcanshu, {"N48"});
    modal(new Tdangejifen, {"N23"});
    modal(new Tsongjifen, {"N24"});
    // The exchange window's gift picker and cash ratio window.
    xuanzelipin = keep(new Txuanzelipin);
    modal(new Txianjinbili, {"Txianjinbili"});
    // The consumption history opens the totals per member.
    modal(new Thuizongchaxun, {"Thuizongchaxun"});
    modal(new Tpeijiankucun(keep(new Txinshangpin), keep(new Txiugaikucun), keep(new Tdaoru1)), {"N17"});
    // The stock list fills the stock-in window, then clicks the hidden item
    // N44 that opens it.
    modal(new Tkucunchaxun(modal(new Truku, {"N44"})), {"N45"});
    modal(new Tkucuntixing, {"N47"});
    modal(new Trukujilu, {"N13"});
    modal(new Tlipinjilu, {"N46"});

    // Text messages: the settings window with the one sender, the text
    // dialog and the recipient chooser.
    modal(new Tduanxin, {"N18"});
    keep(new Tduanxinneirong);
    keep(new Tduanxinhuiyuan);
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
