#pragma once
// The switch of the duplicate prompts: whether adding or changing a member
// asks when another member has the same name, ID number, telephone, mobile,
// QQ or WeChat.
#include <QDialog>

class RadioGroupBox;

class DuplicateCheckWindow : public QDialog
{
    Q_OBJECT
public:
    explicit DuplicateCheckWindow(QWidget *parent = nullptr);

    void FormShow();
    void RadioGroup2Click();

    RadioGroupBox *RadioGroup2 = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
};
