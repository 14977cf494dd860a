#pragma once
// The about box: the program's name and version; any click closes it.
#include <QDialog>

class QLabel;

class AboutWindow : public QDialog
{
    Q_OBJECT
public:
    explicit AboutWindow(QWidget *parent = nullptr);

    // Any click on the box or on what it shows closes it.
    void dismiss();

    QLabel *cardImage = nullptr;
    QLabel *programNameLabel = nullptr;
    QLabel *versionLabel = nullptr;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
};
