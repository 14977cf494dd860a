/*
 * Shows the live picture from a CameraSource in a label and saves the current frame as the photo
 * of the card number held in the hidden Edit1. The global paizhao points at the window that
 * takePhoto drives: takePhoto fills the card box, then runs the dialog modally. Each showing
 * clears the picture, restarts the camera and starts a 100 ms single-shot check. That check closes
 * the window with a message when no camera was listed at construction. Every take, whether it
 * saves or fails, ends by stopping the camera and rejecting the dialog.
 */
#include "members/camerawindow.h"

#include "members/photo.h"
#include "platform/camerasource.h"
#include "platform/formwidgets.h"
#include "platform/msgbox.h"
#include "platform/programfolder.h"
#include "platform/textutil.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSoundEffect>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

// The constructor sets this pointer. The destructor clears it only while it still points at the
// window being destroyed. takePhoto does nothing while it is null.
CameraWindow *paizhao = nullptr;

CameraWindow::CameraWindow(QWidget *parent)
    : QDialog(parent), m_camera(CameraSource::create(this))
{
    setObjectName(QStringLiteral("paizhao"));
    setWindowTitle(QStringLiteral("拍照"));
    paizhao = this;
    VideoWindow1 = new QLabel(this);
    VideoWindow1->setObjectName(QStringLiteral("VideoWindow1"));
    VideoWindow1->setMinimumSize(320, 240);
    VideoWindow1->setAlignment(Qt::AlignCenter);
    VideoWindow1->setStyleSheet(QStringLiteral("background: black"));
    BitBtn1 = Form::button(this, QStringLiteral("BitBtn1"), QStringLiteral("拍照（回车）"));
    BitBtn1->setToolTip(QStringLiteral("请点“拍照”按钮或按回车键拍照，可以保存多张照片！"));
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("退出（ESC）"));
    Edit1 = Form::edit(this, QStringLiteral("Edit1"));
    Edit1->hide();
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->hide();
    // The device list is filled only here, at construction. Timer1Timer treats an empty list as no
    // camera, even for later showings.
    ListBox1->addItems(m_camera->devices());
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(SpeedButton1);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(VideoWindow1, 1);
    outer->addLayout(buttons);
    resize(660, 560);

    // The check waits 100 ms after each showing, so it runs from the event loop once the dialog is
    // on screen.
    Timer1.setSingleShot(true);
    Timer1.setInterval(100);
    connect(&Timer1, &QTimer::timeout, this, &CameraWindow::Timer1Timer);
    connect(m_camera.get(), &CameraSource::frameArrived, this, [this](const QImage &frame) {
        // Each frame is scaled to the label's current size, keeping its aspect ratio, so a resize
        // shows on the next frame.
        VideoWindow1->setPixmap(QPixmap::fromImage(frame).scaled(VideoWindow1->size(), Qt::KeepAspectRatio));
    });
    connect(BitBtn1, &QPushButton::clicked, this, &CameraWindow::BitBtn1Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &CameraWindow::SpeedButton1Click);
}

CameraWindow::~CameraWindow()
{
    // The camera is stopped before the unique_ptr member destroys it.
    m_camera->stop();
    if (paizhao == this)
        paizhao = nullptr;
}

void CameraWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormShow();
}

void CameraWindow::FormShow()
{
    Timer1.start();
    VideoWindow1->clear();
    m_camera->start();  // a fresh start forgets the frame of an earlier showing
}

void CameraWindow::Timer1Timer()
{
    Timer1.stop();
    if (ListBox1->count() > 0)
        return;
    Msg::box(this, QStringLiteral("提示"),
             QStringLiteral("对不起！未检测到摄像头，因此无法拍照！请先打开摄像头，后启动软件使用会员拍照功能！"),
             Msg::Icon::Error);
    // The click runs SpeedButton1Click, which stops the camera and rejects the dialog.
    SpeedButton1->click();
}

bool CameraWindow::SavePhotoJpeg(const QImage &frame, QString *error)
{
    auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    // The trimmed card number is checked first. A non-empty problem text from MemberPhoto becomes
    // the error, and nothing is written.
    const QString card = Text::trim(Edit1->text());
    const QString problem = MemberPhoto::cardNumberProblem(card);
    if (!problem.isEmpty())
        return fail(problem);
    if (frame.isNull())
        return fail(QStringLiteral("摄像头还没有送来画面，照片没有保存！请稍候再拍照。"));
    // The frame goes to a quality-100 JPEG in a temporary directory. MemberPhoto::store reads it
    // before the directory is removed at the end of this function.
    QTemporaryDir dir;
    const QString shot = dir.filePath(QStringLiteral("shot.jpg"));
    if (!dir.isValid() || !frame.save(shot, "JPEG", 100))
        return fail(QStringLiteral("无法写入照片的临时文件（磁盘已满或临时文件夹不可写），照片没有保存！"));
    return MemberPhoto::store(card, shot, error);
}

void CameraWindow::BitBtn1Click()
{
    // Without a frame (no picture yet) nothing is written: an earlier frame
    // must never become another card's photo.
    QString error;
    if (!SavePhotoJpeg(m_camera->currentFrame(), &error)) {
        Msg::box(this, QStringLiteral("错误"), error, Msg::Icon::Error);
    } else {
        // The sound object belongs to the window and schedules its own deletion once
        // playingChanged reports that playback has stopped.
        auto *shutter = new QSoundEffect(this);
        shutter->setSource(QUrl::fromLocalFile(ProgramFolder::file(QStringLiteral("sound/camera.wav"))));
        connect(shutter, &QSoundEffect::playingChanged, shutter, [shutter] {
            if (!shutter->isPlaying())
                shutter->deleteLater();
        });
        shutter->play();
    }
    // The window closes after every attempt, including a failed one, so another try needs a new
    // takePhoto.
    SpeedButton1Click();
}

void CameraWindow::SpeedButton1Click()
{
    m_camera->stop();
    reject();
}

void CameraWindow::keyPressEvent(QKeyEvent *e)
{
    // The window handles Enter and Escape before its controls.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // click() emits clicked, so Enter and Escape run the same slots as the mouse.
        BitBtn1->click();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        SpeedButton1->click();
        return;
    }
    QDialog::keyPressEvent(e);
}

namespace Camera {
void takePhoto(const QString &cardNumber)
{
    if (!paizhao)
        return;
    // exec blocks until the dialog closes. The card number stays in Edit1 for SavePhotoJpeg to
    // read.
    paizhao->Edit1->setText(Text::trim(cardNumber));
    paizhao->exec();
}
}  // namespace Camera
