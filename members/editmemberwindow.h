#pragma once
// The change-member window: edits the member that is the current row of the
// shared member list; the card number itself is not changed here.
#include "members/memberform.h"

class EditMemberWindow : public MemberForm
{
    Q_OBJECT
public:
    explicit EditMemberWindow(QWidget *parent = nullptr);

    void FormShow();
    void BitBtn1Click();  // 保存
    void RadioGroup1Click();

    QLabel *Label11 = nullptr;
    // The values the window was opened with.
    QString LoadedCardNumber;
    QString LoadedName;
    QString LoadedIdNumber;
    QString LoadedPhone;
    QString LoadedMobile;
    QString LoadedQQ;
    QString LoadedWeChat;

protected:
    void showEvent(QShowEvent *e) override;
};
