#include "points/transactionlayout.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>

namespace {
// The lines hold a word-wrapped hint. A box layout keeps every item with
// such text at least at its preferred height, the lines' grid included, so
// on a small screen the notes beside the look-up were cut instead. The lines
// scroll: they take the height that is left.
class LinesItem : public QWidgetItem
{
public:
    using QWidgetItem::QWidgetItem;
    bool hasHeightForWidth() const override { return false; }
};
}  // namespace

void layOutTransactionWindow(QWidget *window, QWidget *title, QWidget *lookup, QWidget *history,
                             std::initializer_list<QWidget *> boxes, QWidget *lines, QWidget *notes,
                             std::initializer_list<QWidget *> switches, std::initializer_list<QWidget *> buttons)
{
    // The member's history and the notes beside the look-up, where the
    // look-up's own height leaves them room.
    auto *aside = new QVBoxLayout;
    aside->addWidget(history);
    aside->addWidget(notes);
    aside->addStretch();
    auto *top = new QHBoxLayout;
    top->addWidget(lookup, 1);
    top->addLayout(aside);

    // The transaction's boxes keep the height their inputs need; the lines
    // beside them take the rest of the window's height.
    auto *side = new QVBoxLayout;
    for (QWidget *w : boxes) {
        w->setSizePolicy(w->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        side->addWidget(w);
    }
    side->addStretch();

    auto *middle = new QHBoxLayout;
    middle->addItem(new LinesItem(lines));
    middle->setStretch(0, 1);
    middle->addLayout(side);

    auto *bottom = new QHBoxLayout;
    for (QWidget *w : switches)
        bottom->addWidget(w);
    bottom->addStretch();
    for (QWidget *w : buttons)
        bottom->addWidget(w);

    auto *outer = new QVBoxLayout(window);
    if (title)
        outer->addWidget(title);
    outer->addLayout(top);
    outer->addLayout(middle, 1);
    outer->addLayout(bottom);
}
