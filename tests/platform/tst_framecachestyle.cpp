// Line-edit frames and group boxes copied from pictures look exactly as the style draws them.
#include "platform/formkeys.h"
#include "platform/formwidgets.h"
#include "platform/framecachestyle.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyleFactory>
#include <QtTest>

class FrameCacheStyleTest : public QObject
{
    Q_OBJECT

    // A form of boxes in the states a window shows them in, drawn with the
    // given style.
    static QImage draw(QStyle *style, bool focusOnSecond)
    {
        QWidget form;
        auto *layout = new QFormLayout(&form);
        auto *plain = new QLineEdit(QStringLiteral("张三"));
        auto *focused = new QLineEdit(QStringLiteral("13800000000"));
        auto *readOnly = new QLineEdit(QStringLiteral("普通卡"));
        readOnly->setReadOnly(true);
        auto *disabled = new QLineEdit(QStringLiteral("100"));
        disabled->setEnabled(false);
        auto *frameless = new QLineEdit(QStringLiteral("无边框"));
        frameless->setFrame(false);
        auto *wide = new QLineEdit;
        wide->setMinimumWidth(400);
        auto *tall = new QLineEdit(QStringLiteral("高"));
        tall->setMinimumHeight(40);
        auto *combo = new QComboBox;
        combo->setEditable(true);
        combo->addItem(QStringLiteral("备注"));
        auto *spin = new QSpinBox;
        spin->setValue(5);
        auto boxed = [](const QString &title, bool flat, bool checkable) {
            auto *group = new QGroupBox(title);
            group->setFlat(flat);
            group->setCheckable(checkable);
            (new QVBoxLayout(group))->addWidget(new QLineEdit(QStringLiteral("框内")));
            return group;
        };
        for (QWidget *w : std::initializer_list<QWidget *>{
                 plain, focused, readOnly, disabled, frameless, wide, tall, combo, spin,
                 // Same size and look, other titles: each keeps its own picture.
                 boxed(QStringLiteral("会员历史消费"), false, false), boxed(QStringLiteral("本次所购商品"), false, false),
                 boxed(QString(), false, false),
                 boxed(QStringLiteral("本次消费"), true, false), boxed(QStringLiteral("可选"), false, true)})
            layout->addRow(QStringLiteral("框"), w);
        const auto widgets = form.findChildren<QWidget *>();
        form.setStyle(style);
        for (QWidget *w : widgets)
            w->setStyle(style);
        form.resize(520, 720);
        form.show();
        if (focusOnSecond) {
            form.activateWindow();
            focused->setFocus();
        }
        QCoreApplication::processEvents();
        return form.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    }

    // The largest difference of one colour channel between two pictures.
    static int largestDifference(const QImage &a, const QImage &b)
    {
        if (a.size() != b.size())
            return 256;
        int most = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                most = std::max({most, qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q)), qAbs(qBlue(p) - qBlue(q))});
            }
        return most;
    }

private slots:
    void framesLookAsTheStyleDrawsThem_data()
    {
        QTest::addColumn<bool>("focus");
        QTest::newRow("no focus") << false;
        QTest::newRow("one box focused") << true;
    }

    void framesLookAsTheStyleDrawsThem()
    {
        QFETCH(bool, focus);
        std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("fusion")));
        FrameCacheStyle cached(QStringLiteral("fusion"));
        const QImage expected = draw(fusion.get(), focus);
        // Twice: the first draws the frames into the cache, the second copies them.
        const QImage first = draw(&cached, focus);
        const QImage copied = draw(&cached, focus);
        // Antialiased edges may round one step differently when blended from a copy.
        QCOMPARE_LE(largestDifference(expected, first), 2);
        QCOMPARE_LE(largestDifference(expected, copied), 2);
        // Focused and unfocused boxes of one size keep pictures of their own.
        if (focus) {
            const QImage unfocused = draw(&cached, false);
            QCOMPARE_LE(largestDifference(draw(fusion.get(), false), unfocused), 2);
        }
    }

    // Enter from the last field puts the focus on the button, and the button
    // looks focused: a cashier sees that the next Enter presses it.
    void aButtonReachedByEnterShowsItsFocus()
    {
        FormKeys::installEnterPressesButtons(qApp);
        FrameCacheStyle style(QStringLiteral("fusion"));
        QWidget form;
        auto *layout = new QVBoxLayout(&form);
        auto *field = new QLineEdit(&form);
        QPushButton *save = Form::button(&form, QStringLiteral("saveButton"), QStringLiteral("保存"));
        layout->addWidget(field);
        layout->addWidget(save);
        for (QWidget *w : std::initializer_list<QWidget *>{&form, field, save})
            w->setStyle(&style);
        auto *keys = new FormKeys(&form);
        keys->link(field, save);
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        field->setFocus();
        QCoreApplication::processEvents();
        const QImage unfocused = save->grab().toImage();
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), save);
        QCoreApplication::processEvents();
        QCOMPARE_GT(largestDifference(unfocused, save->grab().toImage()), 40);
    }
};

QTEST_MAIN(FrameCacheStyleTest)
#include "tst_framecachestyle.moc"
