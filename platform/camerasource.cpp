/*
 * Makes the camera source: the factory set for tests when there is one, else a Qt Multimedia
 * source. That source feeds the first video input through a capture session into a video sink.
 * Each frame becomes an image, is kept as the last frame and is sent out by frameArrived. start
 * stops any running camera and clears the last frame first. stop detaches and frees the camera,
 * and the destructor calls stop.
 */
#include "platform/camerasource.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

namespace {
std::unique_ptr<CameraSource> (*g_factory)(QObject *) = nullptr;

class QtCameraSource : public CameraSource
{
public:
    explicit QtCameraSource(QObject *parent)
        : CameraSource(parent)
    {
        // The device list is made once, when the window is created.
        m_devices = QMediaDevices::videoInputs();
        m_session.setVideoSink(&m_sink);
        connect(&m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &f) {
            const QImage image = f.toImage();
            // A frame that gives no image is dropped, and the previous last frame stays.
            if (image.isNull())
                return;
            m_last = image;
            emit frameArrived(m_last);
        });
    }
    ~QtCameraSource() override { stop(); }

    QStringList devices() const override
    {
        QStringList names;
        for (const QCameraDevice &d : m_devices)
            names << d.description();
        return names;
    }

    void start() override
    {
        stop();
        m_last = QImage();
        // With no device there is no camera, and currentFrame stays a null image.
        if (m_devices.isEmpty())
            return;
        m_camera = std::make_unique<QCamera>(m_devices.first());
        m_session.setCamera(m_camera.get());
        m_camera->start();
    }

    void stop() override
    {
        if (m_camera) {
            m_camera->stop();
            // The session is detached before the camera is freed, so it holds no pointer to a
            // freed camera.
            m_session.setCamera(nullptr);
            m_camera.reset();
        }
    }

    QImage currentFrame() const override { return m_last; }

private:
    QList<QCameraDevice> m_devices;
    QMediaCaptureSession m_session;
    QVideoSink m_sink;
    std::unique_ptr<QCamera> m_camera;
    QImage m_last;
};
}  // namespace

std::unique_ptr<CameraSource> CameraSource::create(QObject *parent)
{
    if (g_factory)
        return g_factory(parent);
    return std::make_unique<QtCameraSource>(parent);
}

// Passing a null factory makes create return the Qt source again.
void CameraSource::setFactoryForTests(std::unique_ptr<CameraSource> (*factory)(QObject *)) { g_factory = factory; }
