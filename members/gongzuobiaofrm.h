#pragma once
// A small help window: what the worksheet name of a workbook is.
#include <QDialog>

class QLabel;

class Tgongzuobiao : public QDialog
{
    Q_OBJECT
public:
    explicit Tgongzuobiao(QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;
    QLabel *Image1 = nullptr;
};
