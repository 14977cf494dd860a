#include "app/filecheckwindow.h"

#include "data/filecheck.h"
#include "platform/formwidgets.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

FileCheckWindow::FileCheckWindow(const FileCheck &check, QWidget *parent)
    : QDialog(parent), m_check(check)
{
    setObjectName(QStringLiteral("fileCheckWindow"));
    setWindowTitle(QStringLiteral("检查数据库"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    auto *text = new QLabel(QStringLiteral("正在检查数据库文件是否完好，请稍候……\n"
                                           "检查完成之前不写入任何数据；点“退出”随时结束本程序。"),
                            this);
    text->setObjectName(QStringLiteral("textLabel"));
    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setTextVisible(false);
    progressLabel = new QLabel(this);
    progressLabel->setObjectName(QStringLiteral("progressLabel"));
    exitButton = Form::button(this, QStringLiteral("exitButton"), QStringLiteral("退出"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(progressBar);
    layout->addWidget(progressLabel);
    layout->addLayout(Form::centredRow({exitButton}));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    progressBar->setMinimumWidth(400);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);

    m_since.start();
    // The check runs on its own thread: its progress is looked at often
    // enough that the window closes as soon as it has ended.
    m_poll.setInterval(50);
    connect(&m_poll, &QTimer::timeout, this, &FileCheckWindow::showProgress);
    m_poll.start();
    // Only the timer closes the window: an accept() before exec() runs would
    // be lost, and a check that ends while the window is being made would
    // leave it open for good.
    showCounts();
}

QString FileCheckWindow::progressText(qint64 checked, qint64 pages, qint64 seconds, bool waiting)
{
    if (waiting)
        return QStringLiteral("数据库正被其他程序使用，正在等待……已用 %1 秒").arg(seconds);
    checked = qMin(checked, pages);
    return QStringLiteral("已检查 %1 / %2 页（%3%），已用 %4 秒")
        .arg(checked)
        .arg(pages)
        .arg(pages > 0 ? checked * 100 / pages : 100)
        .arg(seconds);
}

void FileCheckWindow::showProgress()
{
    if (m_check.state() != FileCheck::State::Running) {
        m_poll.stop();
        accept();
        return;
    }
    showCounts();
}

void FileCheckWindow::showCounts()
{
    const qint64 pages = m_check.pageCount();
    const qint64 checked = qMin(m_check.pagesChecked(), pages);
    // QProgressBar counts in int: a file of more pages is shown in steps.
    const qint64 step = pages / 1000000 + 1;
    progressBar->setMaximum(int(pages / step));
    progressBar->setValue(int(checked / step));
    progressLabel->setText(progressText(checked, pages, m_since.elapsed() / 1000, m_check.waitingForLock()));
}
