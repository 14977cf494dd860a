#pragma once
// The gift usage log: the gifts handed out by points exchanges.
#include "points/rukujilu.h"

class Tlipinjilu : public GiftLogWindow
{
    Q_OBJECT
public:
    explicit Tlipinjilu(QWidget *parent = nullptr);
};
