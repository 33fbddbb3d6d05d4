#include "CachedPanelStyle.h"

#include <QApplication>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QStyleFactory>
#include <QStyleOptionFrame>

namespace {

bool textRole(QPalette::ColorRole role)
{
    return role == QPalette::Text || role == QPalette::WindowText || role == QPalette::ButtonText
        || role == QPalette::BrightText || role == QPalette::PlaceholderText;
}

// What the panel's look depends on: its size, state and frame, the widget's background
// where it fills its own, and the palette's colours of the option's colour group but the
// texts'.
QString panelKey(const QStyleOptionFrame& frame, qreal pixelRatio, const QBrush& background)
{
    QString key = QStringLiteral("ventrova-panel-%1x%2-%3-%4-%5-%6-%7-%8")
                      .arg(frame.rect.width())
                      .arg(frame.rect.height())
                      .arg(int(frame.state))
                      .arg(pixelRatio)
                      .arg(int(frame.direction))
                      .arg(frame.lineWidth)
                      .arg(int(frame.features))
                      .arg(background.color().rgba64(), 0, 16);
    const QPalette::ColorGroup group = frame.palette.currentColorGroup();
    for (int r = 0; r < QPalette::NColorRoles; ++r) {
        const auto role = QPalette::ColorRole(r);
        if (textRole(role))
            continue;
        const QBrush& brush = frame.palette.brush(group, role);
        key += QLatin1Char('-');
        key += brush.style() == Qt::SolidPattern
                   ? QString::number(brush.color().rgba64(), 16)
                   : QStringLiteral("%1/%2").arg(int(brush.style())).arg(brush.texture().cacheKey());
    }
    return key;
}

} // namespace

// Over a style of the application's own kind, so that everything else looks as elsewhere.
CachedPanelStyle::CachedPanelStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

void CachedPanelStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                     const QWidget* widget) const
{
    const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
    // A widget that fills its own background has the panel's copy start from it, so that
    // the antialiased edges blend as in place; another background is not known here.
    const bool filled = widget && widget->autoFillBackground();
    const QBrush background = filled ? widget->palette().brush(widget->backgroundRole()) : QBrush(Qt::transparent);
    // Only where a copy lands on whole device pixels.
    if (element != PE_PanelLineEdit || !frame || frame->rect.isEmpty() || background.style() != Qt::SolidPattern
        || painter->transform().type() > QTransform::TxTranslate) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const qreal pixelRatio = painter->device()->devicePixelRatio();
    const QString key = panelKey(*frame, pixelRatio, background);
    QPixmap panel;
    if (!QPixmapCache::find(key, &panel)) {
        // In the pixel format of the window's image that it is copied onto, where the
        // background is opaque: blending rounds by the format.
        const QPaintDevice* target = painter->paintEngine() ? painter->paintEngine()->paintDevice() : nullptr;
        const QImage::Format format = filled && target && target->devType() == QInternal::Image
                                          ? static_cast<const QImage*>(target)->format()
                                          : QImage::Format_ARGB32_Premultiplied;
        QImage image(frame->rect.size() * pixelRatio, format);
        image.setDevicePixelRatio(pixelRatio);
        image.fill(background.color());
        QStyleOptionFrame atOrigin = *frame;
        atOrigin.rect.moveTo(0, 0);
        QPainter onImage(&image);
        QProxyStyle::drawPrimitive(element, &atOrigin, &onImage, widget);
        onImage.end();
        panel = QPixmap::fromImage(std::move(image));
        QPixmapCache::insert(key, panel);
    }
    painter->drawPixmap(frame->rect.topLeft(), panel);
}
