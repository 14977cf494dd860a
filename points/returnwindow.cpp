/*
 * Builds the return window as the shared sale-or-return window in its return kind.
 */
#include "points/returnwindow.h"

ReturnWindow::ReturnWindow(QWidget *parent)
    : SaleOrReturnWindow(SaleSave::Kind::Return, parent)
{
}
