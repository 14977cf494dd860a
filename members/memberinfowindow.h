#pragma once
// The member inquiry: look up one member by card number or fuzzy search and
// hand the member's points ledger to the points history.
#include <QDialog>

#include "members/lookuppanel.h"

class QPushButton;
class QToolButton;

class MemberInfoWindow : public QDialog
{
    Q_OBJECT
public:
    explicit MemberInfoWindow(QWidget *parent = nullptr);
    ~MemberInfoWindow() override;

    MemberLookupPanel *panel() const { return m_panel; }

    QPushButton *pointsHistoryButton = nullptr;
    QToolButton *exitButton = nullptr;

public slots:
    void reset();
    void openPointsHistory();
    void quit();

protected:
    void showEvent(QShowEvent *e) override;

private:
    MemberLookupPanel *m_panel = nullptr;
};

extern MemberInfoWindow *memberInfoWindow;
