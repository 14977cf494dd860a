#pragma once
// The goods import window: picks an .xls workbook and a worksheet and adds
// every goods row of it to the catalogue.
#include "app/importwindow.h"

class Tdaoru1 : public SpreadsheetImportWindow
{
    Q_OBJECT
public:
    explicit Tdaoru1(QWidget *parent = nullptr);
};
