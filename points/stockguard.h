#pragma once
// The guard of every delete in the goods catalogue and the gift stock: the
// administrator only, then three questions.
#include <QString>

class QWidget;

bool mayDeleteStock(QWidget *parent, const QString &refusal, const QString &question);
