#pragma once
// The layout the sale, return and exchange windows share, made to fit a
// 1024×768 screen: the member look-up across the top with the member's
// history and the notes beside it; the lines (goods or gifts) beside the
// transaction's own boxes; the print switches and buttons at the bottom. When
// height runs short the lines give way; the transaction's own inputs keep
// their full height.
#include <initializer_list>

class QWidget;

void layOutTransactionWindow(QWidget *window, QWidget *title, QWidget *lookup, QWidget *history,
                             std::initializer_list<QWidget *> boxes, QWidget *lines, QWidget *notes,
                             std::initializer_list<QWidget *> switches, std::initializer_list<QWidget *> buttons);
