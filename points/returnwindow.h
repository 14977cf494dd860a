#pragma once
// The return window: goods a member brings back take their points off the card.
#include "points/salewindow.h"

class ReturnWindow : public SaleOrReturnWindow
{
    Q_OBJECT
public:
    explicit ReturnWindow(QWidget *parent = nullptr);
};
