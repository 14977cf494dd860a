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

CameraWindow *cameraWindow = nullptr;

CameraWindow::CameraWindow(QWidget *parent)
    : QDialog(parent), m_camera(CameraSource::create(this))
{
    setObjectName(QStringLiteral("cameraWindow"));
    setWindowTitle(QStringLiteral("拍照"));
    cameraWindow = this;
    preview = new QLabel(this);
    preview->setObjectName(QStringLiteral("preview"));
    preview->setMinimumSize(320, 240);
    preview->setAlignment(Qt::AlignCenter);
    preview->setStyleSheet(QStringLiteral("background: black"));
    takePhotoButton = Form::button(this, QStringLiteral("takePhotoButton"), QStringLiteral("拍照（回车）"));
    takePhotoButton->setToolTip(QStringLiteral("请点“拍照”按钮或按回车键拍照，可以保存多张照片！"));
    exitButton = new QToolButton(this);
    exitButton->setObjectName(QStringLiteral("exitButton"));
    exitButton->setText(QStringLiteral("退出（ESC）"));
    cardNumberEdit = Form::edit(this, QStringLiteral("cardNumberEdit"));
    cardNumberEdit->hide();
    cameraList = new QListWidget(this);
    cameraList->setObjectName(QStringLiteral("cameraList"));
    cameraList->hide();
    cameraList->addItems(m_camera->devices());
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(takePhotoButton);
    buttons->addWidget(exitButton);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(preview, 1);
    outer->addLayout(buttons);
    resize(660, 560);

    cameraCheck.setSingleShot(true);
    cameraCheck.setInterval(100);
    connect(&cameraCheck, &QTimer::timeout, this, &CameraWindow::checkForCamera);
    connect(m_camera.get(), &CameraSource::frameArrived, this, [this](const QImage &frame) {
        preview->setPixmap(QPixmap::fromImage(frame).scaled(preview->size(), Qt::KeepAspectRatio));
    });
    connect(takePhotoButton, &QPushButton::clicked, this, &CameraWindow::takePhoto);
    connect(exitButton, &QToolButton::clicked, this, &CameraWindow::closeWindow);
}

CameraWindow::~CameraWindow()
{
    m_camera->stop();
    if (cameraWindow == this)
        cameraWindow = nullptr;
}

void CameraWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    startCamera();
}

void CameraWindow::startCamera()
{
    cameraCheck.start();
    preview->clear();
    m_camera->start();  // a fresh start forgets the frame of an earlier showing
}

void CameraWindow::checkForCamera()
{
    cameraCheck.stop();
    if (cameraList->count() > 0)
        return;
    Msg::box(this, QStringLiteral("提示"),
             QStringLiteral("对不起！未检测到摄像头，因此无法拍照！请先打开摄像头，后启动软件使用会员拍照功能！"),
             Msg::Icon::Error);
    exitButton->click();
}

bool CameraWindow::savePhoto(const QImage &frame, QString *error)
{
    auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    const QString card = Text::trim(cardNumberEdit->text());
    const QString problem = MemberPhoto::cardNumberProblem(card);
    if (!problem.isEmpty())
        return fail(problem);
    if (frame.isNull())
        return fail(QStringLiteral("摄像头还没有送来画面，照片没有保存！请稍候再拍照。"));
    QTemporaryDir dir;
    const QString shot = dir.filePath(QStringLiteral("shot.jpg"));
    if (!dir.isValid() || !frame.save(shot, "JPEG", 100))
        return fail(QStringLiteral("无法写入照片的临时文件（磁盘已满或临时文件夹不可写），照片没有保存！"));
    return MemberPhoto::store(card, shot, error);
}

void CameraWindow::takePhoto()
{
    // Without a frame (no picture yet) nothing is written: an earlier frame
    // must never become another card's photo.
    QString error;
    if (!savePhoto(m_camera->currentFrame(), &error)) {
        Msg::box(this, QStringLiteral("错误"), error, Msg::Icon::Error);
    } else {
        auto *shutter = new QSoundEffect(this);
        shutter->setSource(QUrl::fromLocalFile(ProgramFolder::file(QStringLiteral("sound/camera.wav"))));
        connect(shutter, &QSoundEffect::playingChanged, shutter, [shutter] {
            if (!shutter->isPlaying())
                shutter->deleteLater();
        });
        shutter->play();
    }
    closeWindow();
}

void CameraWindow::closeWindow()
{
    m_camera->stop();
    reject();
}

void CameraWindow::keyPressEvent(QKeyEvent *e)
{
    // The window handles Enter and Escape before its controls.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        takePhotoButton->click();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        exitButton->click();
        return;
    }
    QDialog::keyPressEvent(e);
}

namespace Camera {
void takePhoto(const QString &cardNumber)
{
    if (!cameraWindow)
        return;
    cameraWindow->cardNumberEdit->setText(Text::trim(cardNumber));
    cameraWindow->exec();
}
}  // namespace Camera
