#pragma once
// The change-member window: edits the member that is the current row of the
// shared member list; the card number itself is not changed here.
#include "members/memberform.h"

class EditMemberWindow : public MemberForm
{
    Q_OBJECT
public:
    explicit EditMemberWindow(QWidget *parent = nullptr);

    void loadCurrentMember();
    void save();
    void followBirthdayType();

    QLabel *cardNumberNote = nullptr;
    // The values the window was opened with.
    QString loadedCardNumber;
    QString loadedName;
    QString loadedIdNumber;
    QString loadedPhone;
    QString loadedMobile;
    QString loadedQq;
    QString loadedWeChat;

protected:
    void showEvent(QShowEvent *e) override;
};
