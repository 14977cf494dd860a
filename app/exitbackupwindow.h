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

    void forgetChoice();
    void backUpAgain();
    void skipBackup();
    void stopReminding();

    // "备份", "不备份" or "不提醒"; "不备份" when closed by the close box.
    QString choice = QStringLiteral("不备份");

    QPushButton *backupButton = nullptr;
    QPushButton *noBackupButton = nullptr;
    QPushButton *noReminderButton = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void choose(const QString &chosen);
};
