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

    QPushButton *BitBtn4 = nullptr;   // "积分增减记录"
    QToolButton *SpeedButton1 = nullptr;  // "退出"

public slots:
    void FormShow();
    void BitBtn4Click();
    void SpeedButton1Click();

protected:
    void showEvent(QShowEvent *e) override;

private:
    MemberLookupPanel *m_panel = nullptr;
};

extern MemberInfoWindow *jifenchaxun;
