#include "app/progresswindow.h"

#include "platform/busycursor.h"
#include "platform/formwidgets.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <thread>

ProgressWindow::ProgressWindow(const QString &caption, bool cancellable, QWidget *parent)
    : QDialog(parent), m_cancellable(cancellable)
{
    setObjectName(QStringLiteral("progressWindow"));
    setWindowTitle(caption);
    Qt::WindowFlags flags = Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint;
    if (cancellable)
        flags |= Qt::WindowCloseButtonHint;
    setWindowFlags(flags);
    setWindowModality(Qt::ApplicationModal);
    stageLabel = new QLabel(this);
    stageLabel->setObjectName(QStringLiteral("stageLabel"));
    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setTextVisible(false);
    progressBar->setMinimumWidth(400);
    progressLabel = new QLabel(this);
    progressLabel->setObjectName(QStringLiteral("progressLabel"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(stageLabel);
    layout->addWidget(progressBar);
    layout->addWidget(progressLabel);
    if (cancellable) {
        cancelButton = Form::button(this, QStringLiteral("cancelButton"), QStringLiteral("取消"));
        connect(cancelButton, &QPushButton::clicked, this, &ProgressWindow::reject);
        layout->addLayout(Form::centredRow({cancelButton}));
    }
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_since.start();
    showCounts();
}

namespace {
int g_running = 0;  // runs in progress, nested ones too
}

bool ProgressWindow::running() { return g_running > 0; }

QString ProgressWindow::progressText(qint64 done, qint64 total, qint64 seconds)
{
    const qint64 mb = 1024 * 1024;
    done = qBound(qint64(0), done, total);
    // The part done rounded down, as its percentage is, the whole rounded
    // up: the two read the same only with 100%.
    const qint64 whole = (total + mb - 1) / mb;
    return QStringLiteral("已完成 %1 / %2 MB（%3%），已用 %4 秒")
        .arg(done == total ? whole : done / mb)
        .arg(whole)
        .arg(total > 0 ? done * 100 / total : 0)
        .arg(seconds);
}

void ProgressWindow::showCounts()
{
    const qint64 whole = totalBytes();
    // Until the work has ended, the whole is not yet done.
    const qint64 done = m_running ? qMin(doneBytes(), whole - 1) : doneBytes();
    // QProgressBar counts in int: the bytes in steps of a kilobyte.
    progressBar->setMaximum(int(qMax<qint64>(whole / 1024, 1)));
    progressBar->setValue(int(qBound<qint64>(0, done, whole) / 1024));
    const QString now = cancelled() ? QStringLiteral("正在取消……") : stage();
    if (stageLabel->text() != now)
        stageLabel->setText(now);
    progressLabel->setText(progressText(done, whole, m_since.elapsed() / 1000));
}

void ProgressWindow::run(const std::function<void()> &work)
{
    const BusyCursor busy;
    std::atomic<bool> finished = false;
    m_running = true;
    ++g_running;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(PollMs);
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!isVisible() && m_since.elapsed() >= ShowAfterMs && !finished)
            show();
        if (isVisible())
            showCounts();
        if (finished)
            loop.quit();
    });
    std::thread thread([&] {
        work();
        finished = true;
    });
    poll.start();
    // Before the window shows, input waits for the end of the work (as it
    // would on a window that did not answer); once it shows, its modality
    // keeps input from the other windows.
    while (!finished || loop.isRunning()) {
        if (isVisible()) {
            loop.exec();
            break;
        }
        loop.processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    }
    thread.join();
    --g_running;
    m_running = false;
    showCounts();
}

void ProgressWindow::reject()
{
    if (m_cancellable && !cancelled()) {
        cancel();
        cancelButton->setEnabled(false);
        showCounts();
    }
}

void ProgressWindow::closeEvent(QCloseEvent *e)
{
    // The window goes with the work, not before it.
    reject();
    e->ignore();
}
