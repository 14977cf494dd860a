#pragma once
// The goods import window: picks an .xls workbook and a worksheet and adds
// every goods row of it to the catalogue.
#include "members/spreadsheetimportwindow.h"

class GoodsImportWindow : public SpreadsheetImportWindow
{
    Q_OBJECT
public:
    explicit GoodsImportWindow(QWidget *parent = nullptr);
};
