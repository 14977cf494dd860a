#pragma once
// The window that shows, after the log-in, how far the check of every page
// of the database file has got, and ends the program on 退出.
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

class FileCheck;
class QLabel;
class QProgressBar;
class QPushButton;

class FileCheckWindow : public QDialog
{
    Q_OBJECT
public:
    // Accepted once check has ended; rejected by 退出 (or the window's close
    // button): the program is to end.
    explicit FileCheckWindow(const FileCheck &check, QWidget *parent = nullptr);

    // The line under the bar: the pages checked and the time spent, or the
    // wait for another program.
    static QString progressText(qint64 checked, qint64 pages, qint64 seconds, bool waiting);

    QLabel *progressLabel = nullptr;
    QProgressBar *progressBar = nullptr;
    QPushButton *exitButton = nullptr;

private:
    // Closes the window once the check has ended; else shows how far it has got.
    void showProgress();
    void showCounts();

    const FileCheck &m_check;
    QElapsedTimer m_since;
    QTimer m_poll;
};
