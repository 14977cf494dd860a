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

    void startCamera();
    void checkForCamera();
    void takePhoto();
    void closeWindow();
    // Writes the frame as the photo of the card in cardNumberEdit; false with
    // the reason when there is no frame or it cannot be written.
    bool savePhoto(const QImage &frame, QString *error = nullptr);

    QLabel *preview = nullptr;
    QPushButton *takePhotoButton = nullptr;
    QToolButton *exitButton = nullptr;
    QLineEdit *cardNumberEdit = nullptr;  // hidden
    QListWidget *cameraList = nullptr;    // the cameras found at creation (hidden)
    // Says so shortly after showing when there is no camera.
    QTimer cameraCheck;

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    std::unique_ptr<CameraSource> m_camera;
};

// The one camera window of the program, while it exists.
extern CameraWindow *cameraWindow;

namespace Camera {
// The photo from the camera for a card: shows the camera window for it.
void takePhoto(const QString &cardNumber);
}
