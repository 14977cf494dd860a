#pragma once
// Card replacement: a lost card's member moves to a new card number with
// points and history; the old number is refused from then on.
#include <QDialog>

#include "members/lookuppanel.h"

class QLineEdit;
class QPushButton;
class QToolButton;

class CardReplacementWindow : public QDialog
{
    Q_OBJECT
public:
    explicit CardReplacementWindow(QWidget *parent = nullptr);
    ~CardReplacementWindow() override;

    MemberLookupPanel *panel() const { return m_panel; }

    QLineEdit *Edit15 = nullptr;          // the new card number
    QPushButton *BitBtn2 = nullptr;       // "确定"
    QToolButton *SpeedButton1 = nullptr;  // "退出"

public slots:
    void FormShow();
    void BitBtn2Click();
    void Edit15KeyDown();
    void SpeedButton1Click();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void refuse(const QString &text, QWidget *focus);

    MemberLookupPanel *m_panel = nullptr;
};

extern CardReplacementWindow *guashi;
