#pragma once
// The member import window: picks an .xls workbook and a worksheet and adds
// every member row of it.
#include "members/spreadsheetimportwindow.h"

class MemberImportWindow : public SpreadsheetImportWindow
{
    Q_OBJECT
public:
    explicit MemberImportWindow(QWidget *parent = nullptr);
};
