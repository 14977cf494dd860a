/*
 * Shows a help dialog with a blue line of text over a picture drawn in code: a grey-ruled cell
 * grid with row numbers 18 to 30, a tab strip with sheet1 (white, as the active tab), sheet2 and
 * sheet3, and a red arrow pointing at sheet1. The picture is painted once into a 420 by 260 pixmap
 * when the dialog is built.
 */
#include "members/sheetnamehelpwindow.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
// The lower left corner of a spreadsheet window with its sheet tabs, and an
// arrow pointing at the tab "sheet1".
QPixmap sheetTabPicture()
{
    QPixmap pm(420, 260);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Thirteen rows of 16 pixels from y=10 end at 218; the tab strip starts 4 pixels lower at 222,
    // so it ends at 246, inside the 260-pixel height.
    const int rowHeight = 16, top = 10, left = 36, rows = 13;
    p.setPen(QColor(200, 200, 200));
    for (int r = 0; r <= rows; ++r)
        p.drawLine(left, top + r * rowHeight, pm.width(), top + r * rowHeight);
    for (int c = left; c < pm.width(); c += 72)
        p.drawLine(c, top, c, top + rows * rowHeight);
    p.fillRect(0, top, left, rows * rowHeight, QColor(235, 235, 235));
    p.setPen(Qt::black);
    for (int r = 0; r < rows; ++r)
        p.drawText(QRect(0, top + r * rowHeight, left - 4, rowHeight), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(18 + r));
    const int tabsTop = top + rows * rowHeight + 4;
    p.fillRect(0, tabsTop, pm.width(), 24, QColor(235, 235, 235));
    const QStringList tabs = {QStringLiteral("sheet1"), QStringLiteral("sheet2"), QStringLiteral("sheet3")};
    // Tabs are 70 wide, placed every 74 pixels from x=40, so sheet1 spans 40 to 110 and the arrow
    // tip at x=75 sits under its middle.
    int x = 40;
    for (int i = 0; i < tabs.size(); ++i) {
        const QRect tab(x, tabsTop, 70, 22);
        p.fillRect(tab, i == 0 ? Qt::white : QColor(220, 220, 220));
        p.setPen(Qt::black);
        p.drawRect(tab);
        p.drawText(tab, Qt::AlignCenter, tabs.at(i));
        x += 74;
    }
    // The arrow.
    QPen red(Qt::red, 4);
    p.setPen(red);
    // The tab bottom is tabsTop+22, so the tip is 4 pixels below sheet1; the line runs up and left
    // from the tail to it.
    const QPointF tip(75, tabsTop + 26), tail(150, tabsTop + 60);
    p.drawLine(tail, tip);
    QPainterPath head;
    head.moveTo(tip);
    head.lineTo(tip + QPointF(16, 2));
    head.lineTo(tip + QPointF(5, 14));
    head.closeSubpath();
    p.fillPath(head, Qt::red);
    return pm;
}
}  // namespace

SheetNameHelpWindow::SheetNameHelpWindow(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("gongzuobiao"));
    setWindowTitle(QStringLiteral("什么是工作表名？"));
    Label1 = new QLabel(QStringLiteral("打开EXCEL表格文件，表格左下角显示的就是工作表名，如下图："), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QPalette blue = Label1->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    Label1->setPalette(blue);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(sheetTabPicture());
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    // Stretch 1 gives the picture any extra height of the dialog.
    layout->addWidget(Image1, 1);
}
