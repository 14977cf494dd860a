#pragma once
// The small window that shows how far a backup or a restore has got while
// its copying runs on a thread of its own, with 取消 where stopping is safe.
#include "app/backup.h"

#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QProgressBar;
class QPushButton;

class ProgressWindow : public QDialog, public Backup::Progress
{
    Q_OBJECT
public:
    // cancellable: 取消 stops the work (a backup, whose copy then goes);
    // without it neither the close box nor Esc stops anything.
    ProgressWindow(const QString &caption, bool cancellable, QWidget *parent = nullptr);

    // Runs work on a thread of its own; meanwhile this thread goes on
    // painting, with the busy cursor, and the window shows itself once the
    // work has lasted ShowAfterMs. Input to other windows waits until then,
    // and is refused while the window shows.
    void run(const std::function<void()> &work) override;
    static constexpr int ShowAfterMs = 300;
    static constexpr int PollMs = 50;
    // Whether a window's work is running now (window thread only): what
    // would show a box waits until it is done and the window gone.
    static bool running();

    // The line under the bar: the part done of the whole, in MB, and the
    // time spent. 100% (and the whole in MB) only once done is the whole;
    // the work's last steps (removing a big copy) follow its last count,
    // so while it runs the window shows at most what is below the whole.
    static QString progressText(qint64 done, qint64 total, qint64 seconds);

    QLabel *stageLabel = nullptr;
    QLabel *progressLabel = nullptr;
    QProgressBar *progressBar = nullptr;
    QPushButton *cancelButton = nullptr;

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void showCounts();

    bool m_cancellable;
    bool m_running = false;
    QElapsedTimer m_since;
};
