#pragma once
#include <QColor>
#include <optional>

// How well a line stands out of the chart's background, measured as the contrast ratio
// of the Web Content Accessibility Guidelines: (L1 + 0.05) / (L2 + 0.05) of the relative
// luminances, lighter over darker, from 1 (the same) to 21 (black on white).

double RelativeLuminance(const QColor& colour);
double ContrastRatio(const QColor& a, const QColor& b);

// Below this a thin line is hard to see against the background.
inline constexpr double LeastLineContrast = 3.0;

// The colour of a wider line drawn under a line of `line` colour, so that its edges stand
// out of `background`: `line` at two fifths of its brightness, the same hue. None when the line
// stands out on its own.
std::optional<QColor> LineOutline(const QColor& line, const QColor& background);
