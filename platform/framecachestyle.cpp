/*
 * Wraps a base style and, when that style is Fusion, draws line edit frames and small group boxes
 * as copies of pixmaps drawn once. Each of the two draw methods first asks copyable whether a copy
 * would look the same here. It then builds a key from keyOf plus its own option fields and hands
 * copy a lambda that draws the element with its rectangle moved to the origin. copy keeps the
 * pixmaps in one mutable hash, shared by both kinds and bounded by a pixel count, because the draw
 * methods are const.
 */
#include "platform/framecachestyle.h"

#include <QPainter>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <QWidget>

namespace {
// Pixels kept in pictures at most (16 MB); a window has a few dozen sizes of boxes.
constexpr qint64 keptPixelsAtMost = 4 * 1024 * 1024;
// Stored in PictureKey::kind, so a line edit frame and a group box of the same size never share a
// picture.
enum Kind { LineEditFrame = 1, GroupBox };
}  // namespace

FrameCacheStyle::FrameCacheStyle(const QString &baseStyleName)
    : QProxyStyle(baseStyleName)
{
    // Fusion draws these from the option, the font and the colours alone;
    // other styles may animate them or read the widget.
    m_cacheable = baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
}

bool FrameCacheStyle::copyable(const QStyleOption *option, const QPainter *painter, int maxWidth, int maxHeight) const
{
    if (!m_cacheable || !option || !painter || !painter->device())
        return false;
    if (option->rect.isEmpty() || option->rect.width() > maxWidth || option->rect.height() > maxHeight)
        return false;
    const QTransform &t = painter->worldTransform();
    // Only a whole-pixel translation, full opacity, normal blending and no brush make blitting the
    // picture at rect.topLeft() equal to drawing there; a scaled, rotated or half-pixel-shifted
    // painter would give another result.
    return t.type() <= QTransform::TxTranslate && t.dx() == qRound(t.dx()) && t.dy() == qRound(t.dy()) &&
           painter->opacity() == 1.0 && painter->compositionMode() == QPainter::CompositionMode_SourceOver &&
           painter->brush().style() == Qt::NoBrush;
}

FrameCacheStyle::PictureKey FrameCacheStyle::keyOf(int kind, const QStyleOption *option, const QPainter *painter) const
{
    PictureKey key;
    key.kind = kind;
    key.size = option->rect.size();
    key.palette = quint64(option->palette.cacheKey());
    // The ratio and the pen enter the key because the picture is made at the device's ratio and
    // drawn with the painter's pen.
    key.ratio = painter->device()->devicePixelRatio();
    key.state = uint(option->state);
    key.group = int(option->palette.currentColorGroup());
    key.numbers << int(option->direction) << int(painter->pen().color().rgba()) << painter->pen().width();
    return key;
}

void FrameCacheStyle::copy(const PictureKey &key, const QRect &rect, QPainter *painter,
                           const std::function<void(QPainter *)> &drawAtOrigin) const
{
    auto found = m_pictures.constFind(key);
    if (found == m_pictures.constEnd()) {
        // Sized in device pixels: a 200 by 30 frame at ratio 2 makes a 400 by 60 pixmap, counted
        // as 24000 pixels against the budget.
        QPixmap picture(key.size * key.ratio);
        picture.setDevicePixelRatio(key.ratio);
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        p.setRenderHints(painter->renderHints());
        p.setFont(painter->font());
        p.setPen(painter->pen());
        p.setLayoutDirection(painter->layoutDirection());
        drawAtOrigin(&p);
        p.end();
        const qint64 pixels = qint64(picture.width()) * picture.height();
        // Over budget, the whole hash is emptied rather than single pictures dropped; the new
        // picture is still kept, so the count restarts at its size.
        if (m_keptPixels + pixels > keptPixelsAtMost) {
            m_pictures.clear();
            m_keptPixels = 0;
        }
        m_keptPixels += pixels;
        found = m_pictures.insert(key, picture);
    }
    painter->drawPixmap(rect.topLeft(), *found);
}

void FrameCacheStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                    const QWidget *widget) const
{
    const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option);
    if (element != PE_FrameLineEdit || !frame || !copyable(option, painter, 4096, 256)) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    PictureKey key = keyOf(LineEditFrame, option, painter);
    key.numbers << frame->lineWidth << frame->midLineWidth << int(frame->frameShape) << int(frame->features);
    copy(key, option->rect, painter, [&](QPainter *p) {
        QStyleOptionFrame atOrigin(*frame);
        // The picture starts at 0,0, so the copied option is drawn at the origin, and copy places
        // the result at the real top left.
        atOrigin.rect.moveTo(0, 0);
        QProxyStyle::drawPrimitive(element, &atOrigin, p, widget);
    });
}

void FrameCacheStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                         QPainter *painter, const QWidget *widget) const
{
    // Example: a 400 by 400 box is 160000 pixels, over the 131072 limit, so it is drawn directly.
    const auto *box = qstyleoption_cast<const QStyleOptionGroupBox *>(option);
    // Only small group boxes: a large one (around a grid) is repainted over
    // large areas, where blending its picture costs more than drawing it.
    if (control != CC_GroupBox || !box || (box->subControls & SC_GroupBoxCheckBox) ||
        qint64(option->rect.width()) * option->rect.height() > 128 * 1024 || !copyable(option, painter, 1280, 1024)) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    PictureKey key = keyOf(GroupBox, option, painter);
    key.numbers << int(box->subControls) << int(box->activeSubControls) << int(box->features) << box->lineWidth
                << box->midLineWidth << int(box->textAlignment) << int(box->textColor.rgba());
    // The title is drawn into the picture, so its text and fonts are in the key; two boxes that
    // differ only in title get separate pictures.
    key.text = box->text;
    // The title's font: the painter's, and the widget's where the style measures with it.
    key.font = painter->font().key() + QLatin1Char('|') + (widget ? widget->font().key() : QString());
    copy(key, option->rect, painter, [&](QPainter *p) {
        QStyleOptionGroupBox atOrigin(*box);
        atOrigin.rect.moveTo(0, 0);
        QProxyStyle::drawComplexControl(control, &atOrigin, p, widget);
    });
}
