/*
 * An about dialog showing a member-card picture drawn in code beside the program name and version.
 * Clicks over the three labels reach it through an event filter, and clicks elsewhere through its
 * own release handler. Both paths end in dismiss(), which closes the dialog.
 */
#include "app/aboutwindow.h"

#include "app/mainwindow.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

namespace {
// Builds a centred label with the given object name and a font of the given pixel size. The text
// colour is set through the WindowText palette role.
QLabel *text(QWidget *parent, const char *name, const QString &caption, int pixels, const QColor &colour)
{
    auto *l = new QLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFont(kaiTiFont(pixels));
    l->setAlignment(Qt::AlignCenter);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
    return l;
}

// The picture at the left: a member card drawn in the program's colours.
QPixmap cardPicture()
{
    // The size matches cardImage's fixed size. The card is inset 8 px on every side: 161 − 16 =
    // 145 and 217 − 16 = 201.
    QPixmap pix(161, 217);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 161, 217);
    g.setColorAt(0, QColor(0x33, 0x66, 0xCC));
    g.setColorAt(1, QColor(0x00, 0x00, 0x80));
    p.setBrush(g);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(8, 8, 145, 201), 14, 14);
    p.setPen(QColor(0xFF, 0xD7, 0x00));
    p.setFont(kaiTiFont(34));
    p.drawText(QRectF(8, 40, 145, 60), Qt::AlignCenter, QStringLiteral("会员卡"));
    p.setFont(kaiTiFont(22));
    p.drawText(QRectF(8, 120, 145, 50), Qt::AlignCenter, QStringLiteral("积分"));
    return pix;
}
}  // namespace

AboutWindow::AboutWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("aboutWindow"));
    setWindowTitle(QStringLiteral("关于本系统"));
    setModal(true);
    // Without auto-fill, the Window colour set below would not be painted behind the dialog.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, *colourFromSetting(QStringLiteral("16776176")));
    setPalette(p);

    cardImage = new QLabel(this);
    cardImage->setObjectName(QStringLiteral("cardImage"));
    // Fixing the label to the pixmap's size keeps the picture from being scaled or cropped.
    cardImage->setFixedSize(161, 217);
    cardImage->setPixmap(cardPicture());
    programNameLabel = text(this, "programNameLabel", QStringLiteral("会员积分管理系统"), 24, QColor(0x80, 0x00, 0x00));
    versionLabel = text(this, "versionLabel", QStringLiteral("程序版本：8.1"), 19, QColor(0x00, 0x00, 0xFF));

    auto *right = new QVBoxLayout;
    right->addStretch();
    right->addWidget(programNameLabel);
    right->addSpacing(24);
    right->addWidget(versionLabel);
    right->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(cardImage);
    layout->addSpacing(16);
    // Stretch 1 hands the right column all spare width, so the labels centre in it.
    layout->addLayout(right, 1);
    setMinimumWidth(460);

    // Labels take the clicks over them, so without this filter those clicks would never reach
    // mouseReleaseEvent.
    for (QLabel *l : {cardImage, programNameLabel, versionLabel})
        l->installEventFilter(this);
}

bool AboutWindow::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::MouseButtonRelease) {
        dismiss();
        // Returning true keeps the label from handling the release after the dialog closes.
        return true;
    }
    return QDialog::eventFilter(o, e);
}

void AboutWindow::mouseReleaseEvent(QMouseEvent *e)
{
    QDialog::mouseReleaseEvent(e);
    dismiss();
}

void AboutWindow::dismiss() { close(); }
