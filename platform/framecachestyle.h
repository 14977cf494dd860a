// The application style with the frames of line edits kept as pictures.
#pragma once

#include <QHash>
#include <QPixmap>
#include <QProxyStyle>

// Drawing a line edit's rounded, antialiased frame costs more than its text:
// a window that fills twenty boxes spent most of its repaint there. The frame
// depends only on the box's size, state and colours, so it is drawn once per
// such combination and then copied. Everything else is left to the wrapped
// style, and frames are drawn directly wherever a copy could differ (another
// style than Fusion, a scaled painter, transparency, another composition).
class FrameCacheStyle : public QProxyStyle
{
public:
    // Wraps the style of the given name (the style the application would use).
    explicit FrameCacheStyle(const QString &baseStyleName);

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;

private:
    // What a frame's picture depends on.
    struct FrameKey
    {
        QSize size;
        quint64 palette = 0;
        qreal ratio = 1;
        uint state = 0;
        int group = 0;
        int lineWidth = 0;
        int midLineWidth = 0;
        int shapeAndFeatures = 0;
        int direction = 0;
        bool operator==(const FrameKey &o) const
        {
            return size == o.size && palette == o.palette && ratio == o.ratio && state == o.state && group == o.group &&
                   lineWidth == o.lineWidth && midLineWidth == o.midLineWidth &&
                   shapeAndFeatures == o.shapeAndFeatures && direction == o.direction;
        }
        friend size_t qHash(const FrameKey &k, size_t seed = 0)
        {
            return qHashMulti(seed, k.size.width(), k.size.height(), k.palette, k.state, k.group, k.lineWidth,
                              k.shapeAndFeatures);
        }
    };

    bool m_cacheable = false;
    mutable QHash<FrameKey, QPixmap> m_frames;
};
