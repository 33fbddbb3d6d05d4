/*
 * Turns painting into SVG text. A QPainter on an SvgPicture reaches SvgPaintEngine, which follows
 * brush, pen and transform in updateState() and appends an element to m_body for each filled
 * rectangle or text item. svg() then wraps m_body in the outer element, so it is called once the
 * painting is done.
 */
#include "SvgPicture.h"

#include <QColor>
#include <QPaintEngine>
#include <QString>
#include <QTransform>

class SvgPaintEngine final : public QPaintEngine {
public:
    // Claiming all features makes QPainter hand over coordinates untransformed, so the drawing
    // methods apply m_transform themselves.
    SvgPaintEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState& state) override
    {
        // Just the parts flagged dirty are read; the rest keeps its last value. No brush becomes
        // an invalid colour, by which drawRects() knows to draw nothing.
        if (state.state() & DirtyBrush)
            m_fill = state.brush().style() == Qt::NoBrush ? QColor() : state.brush().color();
        if (state.state() & DirtyPen)
            m_textColour = state.pen().color();
        if (state.state() & DirtyTransform)
            m_transform = state.transform();
    }

    void drawRects(const QRectF* rects, int count) override
    {
        if (!m_fill.isValid())
            return;
        for (int i = 0; i < count; ++i) {
            const QRectF r = m_transform.mapRect(rects[i]);
            m_body += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\"/>")
                          .arg(r.x())
                          .arg(r.y())
                          .arg(r.width())
                          .arg(r.height())
                          .arg(m_fill.name())
                          .toUtf8();
        }
    }
    void drawRects(const QRect* rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QRectF r(rects[i]);
            drawRects(&r, 1);
        }
    }

    void drawTextItem(const QPointF& at, const QTextItem& item) override
    {
        const QPointF p = m_transform.map(at);
        const QFont font = item.font();
        // pixelSize() is -1 for a font sized in points, which is then converted at 96 dots an
        // inch: 9 points give 9 * 96 / 72 = 12 pixels.
        const qreal size = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96 / 72;
        // Colour and text go into one arg() call, so a text such as "%1" is not taken for a
        // placeholder.
        m_body += QStringLiteral("<text x=\"%1\" y=\"%2\" font-family=\"Arial, 'Liberation Sans', Helvetica, sans-serif\" "
                                 "font-size=\"%3\" fill=\"%4\" xml:space=\"preserve\">%5</text>")
                      .arg(p.x())
                      .arg(p.y())
                      .arg(size)
                      .arg(m_textColour.name(), item.text().toHtmlEscaped())
                      .toUtf8();
    }

    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {} // the graphs draw none

    // Grows with each drawing call and begin() doesn't empty it, so a second painting adds to the
    // first.
    QByteArray m_body;

private:
    QColor m_fill;
    QColor m_textColour{Qt::black};
    QTransform m_transform;
};

SvgPicture::SvgPicture(QSize size) : m_size(size), m_engine(std::make_unique<SvgPaintEngine>()) {}

// Defined here because the unique_ptr needs the complete SvgPaintEngine to delete it.
SvgPicture::~SvgPicture() = default;

QPaintEngine* SvgPicture::paintEngine() const { return m_engine.get(); }

// The title is escaped because it stands both in an attribute and as element text.
QByteArray SvgPicture::svg(const QString& title) const
{
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %1 %2\" width=\"100%\" role=\"img\" "
                          "aria-label=\"%3\" shape-rendering=\"crispEdges\"><title>%3</title>")
               .arg(m_size.width())
               .arg(m_size.height())
               .arg(title.toHtmlEscaped())
               .toUtf8() +
           m_engine->m_body + "</svg>";
}

int SvgPicture::metric(PaintDeviceMetric metric) const
{
    constexpr int Dpi = 96;
    switch (metric) {
    case PdmWidth: return m_size.width();
    case PdmHeight: return m_size.height();
    // Whole-number arithmetic for pixels * 25.4 / 96, rounded down: 96 pixels give 24384 / 960 =
    // 25 mm.
    case PdmWidthMM: return m_size.width() * 254 / (10 * Dpi);
    case PdmHeightMM: return m_size.height() * 254 / (10 * Dpi);
    case PdmNumColors: return 0x7fffffff;
    case PdmDepth: return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY: return Dpi;
    case PdmDevicePixelRatio: return 1;
    case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
    default: return QPaintDevice::metric(metric);
    }
}
