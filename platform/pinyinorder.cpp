#include "platform/pinyinorder.h"

#include <QCollator>
#include <QLocale>

namespace PinyinOrder {
int compare(const QString &a, const QString &b)
{
    static const QCollator collator = [] {
        QCollator c(QLocale(QLocale::Chinese, QLocale::China));
        c.setNumericMode(true);
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    const int r = collator.compare(a, b);
    if (r != 0)
        return r;
    return QString::compare(a, b);  // a total order: equal only when equal
}
}  // namespace PinyinOrder
