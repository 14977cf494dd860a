#include "app/registry.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace Registry {
namespace {
// Modal windows that live for the run, by the menu item that opens them.
QHash<QString, std::function<void()>> g_openers;
QList<QPointer<QWidget>> g_runWindows;
bool g_created = false;

template <class W>
W *keep(W *w)
{
    g_runWindows.append(w);
    return w;
}
}  // namespace

void createRunWindows()
{
    if (g_created)
        return;
    g_created = true;
    // Windows are added here as they are built, e.g.
    //   auto *w = keep(new Tleibie);
    //   g_openers.insert("N10", [w] { w->exec(); });
}

void destroyRunWindows()
{
    g_openers.clear();
    for (const QPointer<QWidget> &w : g_runWindows)
        delete w.data();
    g_runWindows.clear();
    g_created = false;
}

bool open(const QString &item)
{
    const auto it = g_openers.constFind(item);
    if (it == g_openers.constEnd())
        return false;
    it.value()();
    return true;
}

QWidget *createChild(const QString &item)
{
    Q_UNUSED(item);
    return nullptr;
}
}  // namespace Registry
