#pragma once
// The add-member window: checks a new card number, asks about shared
// personal details, stores the member and stays open for the next one.
#include "members/memberform.h"

class QToolButton;

class NewMemberWindow : public MemberForm
{
    Q_OBJECT
public:
    explicit NewMemberWindow(QWidget *parent = nullptr);

    void resetForm();
    void save();
    void checkCardNumber();
    void takeBirthdayFromId();
    void requireCardTypes();
    void openCardTypes();
    void openDuplicateCheck();
    void followBirthdayType();

    QLineEdit *pointsEdit = nullptr;  // the opening points
    QToolButton *cardTypesButton = nullptr;
    QLabel *duplicateCheckLink = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void clearForNext();
    // The card number is refused (replaced or taken): the box, then the
    // field is cleared and focused. Check errors are shown; true then too.
    bool refuseCard(const QString &card);
};
