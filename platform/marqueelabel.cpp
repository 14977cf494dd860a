#include "platform/marqueelabel.h"

#include <QPainter>

MarqueeLabel::MarqueeLabel(QWidget *parent)
    : QWidget(parent)
{
    m_timer.setInterval(20);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        const int textWidth = fontMetrics().horizontalAdvance(m_text);
        if (++m_offset > width() + textWidth)
            m_offset = 0;
        update();
    });
}

void MarqueeLabel::setText(const QString &text)
{
    m_text = text;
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
    p.drawText(QRect(width() - m_offset, 0, fontMetrics().horizontalAdvance(m_text) + 4, height()),
               Qt::AlignVCenter | Qt::AlignLeft, m_text);
}
