// The application style with the frames of line edits and group boxes kept as pictures.
#pragma once

#include <QHash>
#include <QPixmap>
#include <QProxyStyle>

#include <functional>

// Drawing a line edit's rounded, antialiased frame costs more than its text,
// and a group box measures and draws its title and frame again whenever a box
// inside it changes: a window that fills twenty boxes spent most of its
// repaint there. Both depend only on their size, state, colours and texts,
// so each is drawn once per such combination and then copied. Everything
// else is left to the wrapped style, and nothing is copied where a copy could
// differ (another style than Fusion, a scaled painter, transparency, another
// composition, a group box with a check box) or cost more than drawing (a
// large group box).
class FrameCacheStyle : public QProxyStyle
{
public:
    // Wraps the style of the given name (the style the application would use).
    explicit FrameCacheStyle(const QString &baseStyleName);

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;

private:
    // What a picture depends on.
    struct PictureKey
    {
        int kind = 0;
        QSize size;
        quint64 palette = 0;
        qreal ratio = 1;
        uint state = 0;
        int group = 0;
        QList<int> numbers;  // the kind's own settings
        QString text;
        QString font;
        bool operator==(const PictureKey &o) const
        {
            return kind == o.kind && size == o.size && palette == o.palette && ratio == o.ratio && state == o.state &&
                   group == o.group && numbers == o.numbers && text == o.text && font == o.font;
        }
        friend size_t qHash(const PictureKey &k, size_t seed = 0)
        {
            return qHashMulti(seed, k.kind, k.size.width(), k.size.height(), k.palette, k.state, k.numbers, k.text);
        }
    };

    // Whether a picture drawn at the origin can stand in for drawing there.
    bool copyable(const QStyleOption *option, const QPainter *painter, int maxWidth, int maxHeight) const;
    PictureKey keyOf(int kind, const QStyleOption *option, const QPainter *painter) const;
    // Copies the picture under key to rect, drawing it first if it is not kept.
    void copy(const PictureKey &key, const QRect &rect, QPainter *painter,
              const std::function<void(QPainter *)> &drawAtOrigin) const;

    bool m_cacheable = false;
    mutable QHash<PictureKey, QPixmap> m_pictures;
    mutable qint64 m_keptPixels = 0;
};
