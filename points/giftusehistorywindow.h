#pragma once
// The gift usage log: the gifts handed out by points exchanges.
#include "points/stockinhistorywindow.h"

class GiftUseHistoryWindow : public GiftLogWindow
{
    Q_OBJECT
public:
    explicit GiftUseHistoryWindow(QWidget *parent = nullptr);
};
