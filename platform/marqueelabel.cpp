/*
 * Scrolls a one-line copy of the text leftwards: a timer, running only while there is text, moves
 * an offset one pixel per tick and repaints, and paintEvent draws the line at that offset.
 */
#include "platform/marqueelabel.h"

#include <QPainter>

MarqueeLabel::MarqueeLabel(QWidget *parent)
    : QWidget(parent)
{
    m_timer.setInterval(20);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        const int textWidth = fontMetrics().horizontalAdvance(m_line);
        // The text is drawn at width minus offset, so it enters at the right edge at offset 0 and
        // has fully left when offset passes width plus text width, e.g. 300 + 120 = 420.
        if (++m_offset > width() + textWidth)
            m_offset = 0;
        update();
    });
}

void MarqueeLabel::setText(const QString &text)
{
    m_text = text;
    // The strip is one line high: a text kept on several lines scrolls by
    // on one, its lines apart by a blank.
    m_line = text;
    m_line.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
    m_line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    m_offset = 0;
    if (m_text.isEmpty())
        m_timer.stop();
    else
        m_timer.start();
    update();
}

QSize MarqueeLabel::sizeHint() const { return QSize(300, fontMetrics().height() + 4); }

void MarqueeLabel::paintEvent(QPaintEvent *)
{
    if (m_text.isEmpty())
        return;
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRect(width() - m_offset, 0, fontMetrics().horizontalAdvance(m_line) + 4, height()),
               Qt::AlignVCenter | Qt::AlignLeft, m_line);
}
