#pragma once
// A camera as the photo window needs it: the names of the video input
// devices, a running preview of the first one, and the last frame seen.
// The real source uses Qt Multimedia; tests give a source of their own.
#include <QImage>
#include <QObject>
#include <QStringList>
#include <memory>

class CameraSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~CameraSource() override = default;

    // Display names of the video input devices, in the system's order.
    virtual QStringList devices() const = 0;
    // Starts the preview of the first device; failures are silent.
    virtual void start() = 0;
    virtual void stop() = 0;
    // The last frame delivered since start(), or a null image.
    virtual QImage currentFrame() const = 0;

    // The source the program uses; tests replace the factory.
    static std::unique_ptr<CameraSource> create(QObject *parent = nullptr);
    static void setFactoryForTests(std::unique_ptr<CameraSource> (*factory)(QObject *));

signals:
    void frameArrived(const QImage &frame);
};
