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
    setObjectName(QStringLiteral("guanyu"));
    setWindowTitle(QStringLiteral("关于本系统"));
    setModal(true);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, *colourFromSetting(QStringLiteral("16776176")));
    setPalette(p);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(161, 217);
    Image1->setPixmap(cardPicture());
    Label1 = text(this, "Label1", QStringLiteral("会员积分管理系统"), 24, QColor(0x80, 0x00, 0x00));
    Label2 = text(this, "Label2", QStringLiteral("程序版本：8.1"), 19, QColor(0x00, 0x00, 0xFF));

    auto *right = new QVBoxLayout;
    right->addStretch();
    right->addWidget(Label1);
    right->addSpacing(24);
    right->addWidget(Label2);
    right->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(Image1);
    layout->addSpacing(16);
    layout->addLayout(right, 1);
    setMinimumWidth(460);

    for (QLabel *l : {Image1, Label1, Label2})
        l->installEventFilter(this);
}

bool AboutWindow::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::MouseButtonRelease) {
        if (o == Image1)
            Image1Click();
        else if (o == Label1)
            Label1Click();
        else if (o == Label2)
            Label2Click();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

void AboutWindow::mouseReleaseEvent(QMouseEvent *e)
{
    QDialog::mouseReleaseEvent(e);
    FormClick();
}

void AboutWindow::FormClick() { close(); }
void AboutWindow::Image1Click() { close(); }
void AboutWindow::Label1Click() { close(); }
void AboutWindow::Label2Click() { close(); }
