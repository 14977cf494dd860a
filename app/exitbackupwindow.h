#pragma once
// The reminder on exit: tells that the daily backup was taken and asks
// whether to make a second copy by hand, or not to ask again.
#include <QDialog>

class QPushButton;

class ExitBackupWindow : public QDialog
{
    Q_OBJECT
public:
    explicit ExitBackupWindow(QWidget *parent = nullptr);

    void FormShow();
    void BitBtn1Click();  // 再次备份
    void BitBtn2Click();  // 不手动备份
    void BitBtn3Click();  // 下次不提醒备份

    // "备份", "不备份" or "不提醒"; "不备份" when closed by the close box.
    QString Choice = QStringLiteral("不备份");

    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;
    QPushButton *BitBtn3 = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void choose(const QString &choice);
};
