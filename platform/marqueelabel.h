#pragma once
// A status-bar pane whose text scrolls from right to left.
#include <QTimer>
#include <QWidget>

class MarqueeLabel : public QWidget
{
    Q_OBJECT
public:
    explicit MarqueeLabel(QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const { return m_text; }
    void setScrollDelay(int ms) { m_timer.setInterval(ms); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_text;
    QString m_line;  // what scrolls by
    int m_offset = 0;
    QTimer m_timer;
};
