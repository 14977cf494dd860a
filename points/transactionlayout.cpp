#include "points/transactionlayout.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>

void layOutTransactionWindow(QWidget *window, QWidget *title, QWidget *lookup,
                             std::initializer_list<QWidget *> right, QWidget *lines, QWidget *notes,
                             std::initializer_list<QWidget *> switches, std::initializer_list<QWidget *> buttons)
{
    auto *side = new QVBoxLayout;
    for (QWidget *w : right)
        side->addWidget(w);
    side->addStretch();
    auto *top = new QHBoxLayout;
    top->addWidget(lookup, 3);
    top->addLayout(side, 2);
    auto *middle = new QHBoxLayout;
    middle->addWidget(lines, 3);
    middle->addWidget(notes, 1);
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
