/*
 * The return window is the shared sale-or-return window, built as Kind::Return.
 */
#include "points/tuihuofrm.h"

Ttuihuo::Ttuihuo(QWidget *parent)
    : SaleOrReturnWindow(SaleSave::Kind::Return, parent)
{
}
