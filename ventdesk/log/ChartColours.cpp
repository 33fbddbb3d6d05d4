#include "ChartColours.h"

#include <algorithm>
#include <cmath>

namespace {

// One sRGB channel, 0..1, as linear light.
double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

} // namespace

double RelativeLuminance(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

double ContrastRatio(const QColor& a, const QColor& b)
{
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::optional<QColor> LineOutline(const QColor& line, const QColor& background)
{
    if (ContrastRatio(line, background) >= LeastLineContrast)
        return std::nullopt;
    // Two fifths of any channel is at most 0.13 in linear light, so the shade keeps over
    // 5:1 against white whatever the line's colour, and it is darker than every series'
    // own colour but black and maroon, so no outline reads as another series' line.
    const QColor rgb = line.toRgb();
    const auto shade = [](int channel) { return (2 * channel + 2) / 5; };
    return QColor(shade(rgb.red()), shade(rgb.green()), shade(rgb.blue()));
}
