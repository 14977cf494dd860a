#pragma once
// The layout the sale, return and exchange windows share: the member look-up
// beside the member's history and the transaction's own boxes, the lines with
// the notes beside them, and the print switches and buttons at the bottom.
#include <initializer_list>

class QWidget;

void layOutTransactionWindow(QWidget *window, QWidget *title, QWidget *lookup,
                             std::initializer_list<QWidget *> right, QWidget *lines, QWidget *notes,
                             std::initializer_list<QWidget *> switches, std::initializer_list<QWidget *> buttons);
