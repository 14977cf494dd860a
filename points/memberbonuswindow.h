#pragma once
// Bonus points to one member, with a ledger row that the points history can undo.
#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class ResultGrid;

class MemberBonusWindow : public QDialog
{
    Q_OBJECT
public:
    explicit MemberBonusWindow(QWidget *parent = nullptr);

    void FormShow();
    void LoadBonusMember();
    void SpeedButton1Click();  // 模糊查找会员
    void Edit13Change();
    void DBGridEh5DblClick();
    void BitBtn1Click();  // 保存

    QLineEdit *Edit1 = nullptr, *Edit2 = nullptr, *Edit3 = nullptr, *Edit4 = nullptr, *Edit5 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *BitBtn1 = nullptr, *BitBtn10 = nullptr;
    QToolButton *SpeedButton1 = nullptr, *SpeedButton2 = nullptr;
    QGroupBox *searchGroup = nullptr;
    QLineEdit *Edit13 = nullptr;
    ResultGrid *DBGridEh5 = nullptr;
    QLabel *Label22 = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void clearMember();
};
