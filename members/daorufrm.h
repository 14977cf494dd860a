#pragma once
// The member import window: picks an .xls workbook and a worksheet and adds
// every member row of it.
#include "app/importwindow.h"

class Tdaoru : public SpreadsheetImportWindow
{
    Q_OBJECT
public:
    explicit Tdaoru(QWidget *parent = nullptr);
};
