#pragma once
// The about box: the program's name and version; any click closes it.
#include <QDialog>

class QLabel;

class AboutWindow : public QDialog
{
    Q_OBJECT
public:
    explicit AboutWindow(QWidget *parent = nullptr);

    void FormClick();
    void Image1Click();
    void Label1Click();
    void Label2Click();

    QLabel *Image1 = nullptr;
    QLabel *Label1 = nullptr;  // program name
    QLabel *Label2 = nullptr;  // version

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
};
