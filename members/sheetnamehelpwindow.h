#pragma once
// A small help window: what the worksheet name of a workbook is.
#include <QDialog>

class QLabel;

class SheetNameHelpWindow : public QDialog
{
    Q_OBJECT
public:
    explicit SheetNameHelpWindow(QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;
    QLabel *Image1 = nullptr;
};
