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

    void FormShow();
    void BitBtn1Click();  // 保存
    void Edit1Exit();
    void Edit3Exit();
    void ComboBox1Enter();
    void SpeedButton1Click();
    void Label12Click();
    void RadioGroup1Click();

    QLineEdit *Edit4 = nullptr;  // 现有积分
    QToolButton *SpeedButton1 = nullptr;
    QLabel *Label12 = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void clearForNext();
    // The card number is refused (replaced or taken): the box, then the
    // field is cleared and focused. Check errors are shown; true then too.
    bool refuseCard(const QString &card);
};
