#pragma once
#include <QByteArray>
#include <QPaintDevice>
#include <QSize>
#include <memory>

class SvgPaintEngine;

// A paint device that keeps what is painted on it as SVG: filled rectangles and text,
// all that the graphs draw, so that a report holds them as vectors. Other drawing is
// left out. 96 dots an inch, as the graphs' fonts are sized for the screen.
class SvgPicture final : public QPaintDevice {
public:
    explicit SvgPicture(QSize size);
    ~SvgPicture() override;

    QPaintEngine* paintEngine() const override;
    // The picture as an <svg> element that scales to its container's width.
    QByteArray svg(const QString& title) const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    QSize m_size;
    std::unique_ptr<SvgPaintEngine> m_engine;
};
