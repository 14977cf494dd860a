#include "platform/framecachestyle.h"

#include <QPainter>
#include <QStyleOptionFrame>

namespace {
// Pictures kept at most; a window has a few dozen sizes of boxes.
constexpr int keptFrames = 512;
}  // namespace

FrameCacheStyle::FrameCacheStyle(const QString &baseStyleName)
    : QProxyStyle(baseStyleName)
{
    // Fusion draws a line edit's frame from the option alone; other styles
    // may animate it or read the widget.
    m_cacheable = baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
}

void FrameCacheStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                    const QWidget *widget) const
{
    const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option);
    const bool copyable = [&] {
        if (!m_cacheable || element != PE_FrameLineEdit || !frame || !painter || !painter->device())
            return false;
        if (option->rect.isEmpty() || option->rect.width() > 4096 || option->rect.height() > 256)
            return false;
        const QTransform &t = painter->worldTransform();
        return t.type() <= QTransform::TxTranslate && t.dx() == qRound(t.dx()) && t.dy() == qRound(t.dy()) &&
               painter->opacity() == 1.0 && painter->compositionMode() == QPainter::CompositionMode_SourceOver &&
               painter->brush().style() == Qt::NoBrush;
    }();
    if (!copyable) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    FrameKey key;
    key.size = option->rect.size();
    key.palette = quint64(option->palette.cacheKey());
    key.ratio = painter->device()->devicePixelRatio();
    key.state = uint(option->state);
    key.group = int(option->palette.currentColorGroup());
    key.lineWidth = frame->lineWidth;
    key.midLineWidth = frame->midLineWidth;
    key.shapeAndFeatures = int(frame->frameShape) * 256 + int(frame->features);
    key.direction = int(option->direction);
    auto found = m_frames.constFind(key);
    if (found == m_frames.constEnd()) {
        QPixmap picture(key.size * key.ratio);
        picture.setDevicePixelRatio(key.ratio);
        picture.fill(Qt::transparent);
        QStyleOptionFrame atOrigin(*frame);
        atOrigin.rect.moveTo(0, 0);
        QPainter p(&picture);
        p.setRenderHints(painter->renderHints());
        QProxyStyle::drawPrimitive(element, &atOrigin, &p, widget);
        p.end();
        if (m_frames.size() >= keptFrames)
            m_frames.clear();
        found = m_frames.insert(key, picture);
    }
    painter->drawPixmap(option->rect.topLeft(), *found);
}
