#pragma once
// The camera window: shows the live picture of the first camera and stores
// the current frame as the member's photo.
#include <QDialog>
#include <QTimer>
#include <memory>

class CameraSource;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

class CameraWindow : public QDialog
{
    Q_OBJECT
public:
    explicit CameraWindow(QWidget *parent = nullptr);
    ~CameraWindow() override;

    void FormShow();
    void Timer1Timer();
    void BitBtn1Click();  // 拍照（回车）
    void SpeedButton1Click();
    // Writes the frame as the photo of the card in Edit1; false with the
    // reason when there is no frame or it cannot be written.
    bool SavePhotoJpeg(const QImage &frame, QString *error = nullptr);

    QLabel *VideoWindow1 = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QLineEdit *Edit1 = nullptr;     // the card number (hidden)
    QListWidget *ListBox1 = nullptr;  // the cameras found at creation (hidden)
    QTimer Timer1;

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    std::unique_ptr<CameraSource> m_camera;
};

extern CameraWindow *paizhao;

namespace Camera {
// The photo from the camera for a card: shows the camera window for it.
void takePhoto(const QString &cardNumber);
}
