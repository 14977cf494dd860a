#pragma once
// The return window: goods a member brings back take their points off the card.
#include "points/Unit2.h"

class Ttuihuo : public SaleOrReturnWindow
{
    Q_OBJECT
public:
    explicit Ttuihuo(QWidget *parent = nullptr);
};
