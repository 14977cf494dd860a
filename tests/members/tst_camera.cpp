// The camera window through a frame source of the test's own.
#include "data/shopdatabase.h"
#include "members/camerawindow.h"
#include "members/photo.h"
#include "platform/camerasource.h"
#include "platform/msgbox.h"
#include "tests/support/fixture.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {
// Each test sets these two globals before calling takePhoto, and the fake camera reads them. They
// decide which cameras it reports and which frame it delivers.
QStringList g_devices;
QImage g_frame;

// CameraSource::setFactoryForTests installs this fake in init, so every CameraWindow built in
// these tests uses it instead of a real device.
class FakeCamera : public CameraSource
{
public:
    using CameraSource::CameraSource;
    QStringList devices() const override { return g_devices; }
    void start() override { m_started = true; }
    void stop() override { m_started = false; }
    // A null image comes back until start() has run. A frame reaches the window only after it
    // starts the source, so setting g_frame alone is not enough.
    QImage currentFrame() const override { return m_started ? g_frame : QImage(); }

private:
    bool m_started = false;
};

std::unique_ptr<CameraSource> makeFake(QObject *parent) { return std::make_unique<FakeCamera>(parent); }

// A 64 by 48 image of one colour. The tests check that size in the saved file and check one colour
// channel of pixel (10,10) above 200.
QImage picture(QColor c)
{
    QImage i(64, 48, QImage::Format_RGB32);
    i.fill(c);
    return i;
}
}  // namespace

class CameraTest : public QObject
{
    Q_OBJECT
private slots:
    void init() { CameraSource::setFactoryForTests(makeFake); }
    // The factory is reset after each test so the fake never outlives the test that installed it.
    void cleanup() { CameraSource::setFactoryForTests(nullptr); }

    void noCameraSaysSoAndCloses()
    {
        TestProgram program;
        g_devices.clear();
        CameraWindow w;
        // The window shows first and gives the camera list its moment to
        // fill before it says there is none.
        bool shownWithoutBox = false;
        // The zero-delay timer can fire only once takePhoto runs the event loop. It therefore
        // records whether the window was already visible while no message box had been recorded.
        QTimer::singleShot(0, &w, [&] { shownWithoutBox = w.isVisible() && Msg::records().isEmpty(); });
        Camera::takePhoto(QStringLiteral("8823"));
        QVERIFY(shownWithoutBox);
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records()[0].text,
                 QStringLiteral("对不起！未检测到摄像头，因此无法拍照！请先打开摄像头，后启动软件使用会员拍照功能！"));
        // With no device reported, nothing is stored for the member.
        QVERIFY(MemberPhoto::find(QStringLiteral("8823")).isEmpty());
    }

    void snapshotWritesThePhoto()
    {
        TestProgram program;
        g_devices = {QStringLiteral("USB Camera"), QStringLiteral("Second")};
        CameraWindow w;
        // The folder is removed first, so the save below must create it.
        QDir(program.path(QStringLiteral("memberphoto"))).removeRecursively();  // created when missing
        g_frame = picture(Qt::red);
        // The key click is queued for when takePhoto waits on the window. Return on the window
        // takes the photo.
        QTimer::singleShot(0, [&] { QTest::keyClick(&w, Qt::Key_Return); });
        // The number is padded with spaces, but finding the file by "8823" succeeds, so the number
        // is trimmed before use.
        Camera::takePhoto(QStringLiteral(" 8823 "));
        const QString file = MemberPhoto::find(QStringLiteral("8823"));
        QVERIFY(!file.isEmpty());
        QImage saved(file);
        QCOMPARE(saved.size(), QSize(64, 48));
        QVERIFY(qRed(saved.pixel(10, 10)) > 200);
        // A second photo replaces the first.
        g_frame = picture(Qt::blue);
        QTimer::singleShot(0, [&] { w.takePhotoButton->click(); });
        Camera::takePhoto(QStringLiteral("8823"));
        QVERIFY(qBlue(QImage(MemberPhoto::find(QStringLiteral("8823"))).pixel(10, 10)) > 200);
        // After the second photo the folder still holds one file, so the new photo overwrites the
        // old file rather than adding another.
        QCOMPARE(QDir(program.path(QStringLiteral("memberphoto"))).entryList(QDir::Files).size(), 1);
    }

    void escapeOrNoFrameWritesNothing()
    {
        TestProgram program;
        g_devices = {QStringLiteral("USB Camera")};
        CameraWindow w;
        g_frame = picture(Qt::green);
        // Escape closes the window without writing a file and without any message.
        QTimer::singleShot(0, [&] { QTest::keyClick(&w, Qt::Key_Escape); });
        Camera::takePhoto(QStringLiteral("A1"));
        QVERIFY(MemberPhoto::find(QStringLiteral("A1")).isEmpty());
        QVERIFY(Msg::records().isEmpty());
        g_frame = QImage();  // the preview delivered nothing
        QTimer::singleShot(0, [&] { w.takePhotoButton->click(); });
        Camera::takePhoto(QStringLiteral("A2"));
        QVERIFY(MemberPhoto::find(QStringLiteral("A2")).isEmpty());
        QVERIFY(!w.isVisible());
        // A photo that is not stored says why.
        QCOMPARE(Msg::records().size(), 1);
        QCOMPARE(Msg::records().at(0).text, QStringLiteral("摄像头还没有送来画面，照片没有保存！请稍候再拍照。"));
        g_frame = picture(Qt::green);
        // The removal must succeed so that a plain file can take the folder's path. Creating the
        // folder then fails.
        QVERIFY(QDir(MemberPhoto::folder()).removeRecursively());
        {
            QFile blocker(MemberPhoto::folder());  // a file where the folder should be
            // The file closes at the end of the block, so it exists on disk before the click.
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        QTimer::singleShot(0, [&] { w.takePhotoButton->click(); });
        Camera::takePhoto(QStringLiteral("A3"));
        QCOMPARE(Msg::records().size(), 2);
        QCOMPARE(Msg::records().at(1).caption, QStringLiteral("错误"));
        // This second record is the error box for the folder. The window still closes afterwards.
        QVERIFY(Msg::records().at(1).text.startsWith(QStringLiteral("无法创建照片文件夹")));
        QVERIFY(!w.isVisible());
    }
};

QTEST_MAIN(CameraTest)
#include "tst_camera.moc"
