/*
 * Turns parameter values into pixel positions, label boxes and short texts, leaving the painting
 * to a canvas. Heights grow upwards on the graphs while pixel rows count downwards, so the
 * vertical positions subtract the scaled value from a base row. GraphTexts collects boxes and
 * strings under a shared index, has PlaceLabels settle the boxes, and then hands each string to
 * the canvas; the order add, place, draw is required. The other functions keep no state and depend
 * on their arguments alone.
 */
#include "GraphGeometry.h"

#include "ParamIds.h"
#include "WideArithmetic.h"

#include <algorithm>

std::vector<QRect> PlaceLabels(const std::vector<GraphLabel>& labels, const QRect& area)
{
    std::vector<QRect> placed;
    placed.reserve(labels.size());
    // Looks at the list as it stands at each call, so a label gives way only to those before it,
    // including ones that had to overlap.
    auto isFree = [&placed](const QRect& box) {
        return std::none_of(placed.begin(), placed.end(), [&box](const QRect& other) { return other.intersects(box); });
    };
    for (const GraphLabel& label : labels) {
        QRect box = label.box;
        // A label that may move and stands partly outside is first moved inside.
        if (!label.step.isNull() && box.intersects(area) && box.width() <= area.width() && box.height() <= area.height())
            box.moveTo(std::clamp(box.left(), area.left(), area.right() - box.width() + 1),
                       std::clamp(box.top(), area.top(), area.bottom() - box.height() + 1));
        // Stays the answer when no step within reach is free, so the result keeps one box per
        // label and the indexes still match.
        QRect chosen = box;
        if (!isFree(box) && !label.step.isNull()) {
            for (int k = 1; k <= label.reach; ++k) {
                const QRect forward = box.translated(label.step * k);
                const QRect back = box.translated(-label.step * k);
                if (area.contains(forward) && isFree(forward)) {
                    chosen = forward;
                    break;
                }
                if (area.contains(back) && isFree(back)) {
                    chosen = back;
                    break;
                }
            }
        }
        placed.push_back(chosen);
    }
    return placed;
}

// The box is measured with the canvas's present font, so the same font must be set again when the
// text is drawn.
size_t GraphTexts::add(const GraphCanvas& canvas, int64_t x, int64_t y, const QString& text, QPoint step, int reach)
{
    return add(canvas.textBox(x, y, text), text, step, reach);
}

size_t GraphTexts::add(const QRect& box, const QString& text, QPoint step, int reach)
{
    m_labels.push_back({box, step, reach});
    m_texts.push_back(text);
    return m_texts.size() - 1;
}

// Reads the placed boxes, which are empty until place() has run and lack any text added after it.
void GraphTexts::draw(GraphCanvas& canvas, size_t index) const
{
    canvas.textOut(m_boxes[index].left(), m_boxes[index].top(), m_texts[index]);
}

AirflowScale AirflowScaleOf(const std::array<int32_t, 4>& setpoints)
{
    int64_t full = std::max<int64_t>(2000, *std::max_element(setpoints.begin(), setpoints.end()));
    // Rounds up to a multiple of 2000; taking 1 off first leaves exact multiples alone. 4500 gives
    // 6000 and 15 per pixel, 4000 stays 4000 with 10. The floor of 2000 keeps the divisor in
    // AirflowY at 5 or more.
    full = ((full - 1) / 2000 + 1) * 2000;
    return {full, full / 400};
}

int64_t AirflowY(int64_t flow, const AirflowScale& scale) { return GraphBaselineY - flow / scale.perPixel; }

GraphPoint HeatPoint(int64_t outdoor, int64_t supply) { return {HeatOutdoorX(outdoor), HeatSupplyY(supply)}; }

// One pixel per tenth of a degree: -200 lands on column 50 and 400 on column 650.
int64_t HeatOutdoorX(int64_t outdoor) { return 250 + outdoor; }

int64_t HeatSupplyY(int64_t supply) { return GraphBaselineY - supply / 2; }

int64_t HeatingLineLeftEnd(int64_t outdoor2, int64_t supply2, int64_t outdoor3, int64_t supply3)
{
    constexpr int64_t Top = HeatSupplyHighest;
    int64_t left = supply2;
    if (outdoor2 != outdoor3) {
        // (s3 - s2) * (o2 + 200) / (o2 - o3), truncated toward zero; the product of two
        // values from a controls file may not fit in 64 bits, and a rise beyond 2^40 is
        // clamped whatever its exact size.
        int64_t run = outdoor2 - outdoor3;
        int64_t rise = supply3 - supply2;
        // FloorMulDiv needs a positive divisor; turning both signs leaves the quotient unchanged.
        // With H2 at (-100, 600) and H3 at (200, 300), run and rise become 300, reach is 100, and
        // the left end is 100 + 600 = 700.
        if (run < 0) {
            run = -run;
            rise = -rise;
        }
        const int64_t reach = outdoor2 + 200;
        const double estimate = double(rise) * double(reach) / double(run);
        constexpr double FarBeyond = 1099511627776.0; // 2^40
        if (estimate > FarBeyond)
            return Top;
        if (estimate < -FarBeyond)
            return std::min(supply2, Top);
        const QuotientRemainder qr = FloorMulDiv(rise, reach, run);
        // Turns the floored quotient into a truncated one: -7 / 2 floors to -4 with remainder 1,
        // and adding 1 gives -3.
        left = qr.quotient + (qr.quotient < 0 && qr.remainder != 0 ? 1 : 0) + supply2;
    }
    return std::min(std::max(left, supply2), Top);
}

QString TemperatureText(int64_t tenths)
{
    // The sign is written separately because -5 / 10 is 0 and would lose the minus of -0.5.
    const int64_t magnitude = tenths < 0 ? -tenths : tenths;
    return QStringLiteral("%1%2.%3\u00B0C")
        .arg(tenths < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 10)
        .arg(magnitude % 10);
}

namespace {

// Day codes of a select clock: 0 never, 1 every day, 2 Monday to Friday, 3 Saturday and
// Sunday, 4..10 one day from Monday to Sunday.
bool clockAppliesOn(int32_t dayCode, int day)
{
    switch (dayCode) {
    case 1: return true;
    case 2: return day < 5;
    case 3: return day >= 5;
    // The range test comes first, so the subtraction cannot overflow on an extreme code.
    default: return dayCode >= 4 && dayCode <= 10 && day == dayCode - 4;
    }
}

} // namespace

int ClockSpeedAt(const GraphValues& values, int minuteOfWeek)
{
    struct Clock {
        int64_t minute;
        int32_t dayCode;
        int32_t speedCode;
    };
    Clock clocks[6];
    for (int j = 0; j < 6; ++j)
        clocks[j] = {values[ParamId::SelectClockTimes[j]], values[ParamId::SelectClockDays[j]],
                     values[ParamId::SelectClockSpeeds[j]]};

    int32_t result = 0;
    int64_t best = MinutesPerWeek;
    int day = minuteOfWeek / MinutesPerDay;
    // All seven days are tried because a one-day clock may have switched last almost a week ago.
    // If no clock applies on any day, the result stays 0.
    for (int daysBack = 0; daysBack < 7; ++daysBack) {
        for (const Clock& clock : clocks) {
            if (!clockAppliesOn(clock.dayCode, day))
                continue;
            // Minutes since this switching, lifted by two weeks to stay positive for times within
            // the day. At Monday 1:40 (100), a daily 8:00 clock gives 19780, reduced to 9700, for
            // Monday, but 11140, reduced to 1060, for Sunday, so Sunday's switching wins.
            int64_t age = minuteOfWeek - (clock.minute + int64_t{day} * MinutesPerDay) + 2 * MinutesPerWeek;
            // The remainder by a week; a switching time within the day needs no division.
            if (age >= MinutesPerWeek && age < 3 * MinutesPerWeek)
                age -= age < 2 * MinutesPerWeek ? MinutesPerWeek : 2 * MinutesPerWeek;
            else
                age %= MinutesPerWeek;
            if (age <= best) { // on a tie the later clock counts
                best = age;
                result = clock.speedCode;
            }
        }
        day = (day + 6) % 7;
    }
    return std::clamp<int32_t>(result, 0, 5);
}

int64_t ClockRowBaseline(int64_t day) { return 60 * (day + 1); }

int64_t ClockMinuteX(int64_t minute) { return 30 + minute / 3; }

int64_t ClockTimeTextX(int64_t minute) { return ClockMinuteX(minute) - 10; }

QString ClockTimeText(int64_t minutes)
{
    const int64_t minute = minutes % 60;
    return QStringLiteral("%1:%2").arg(minutes / 60).arg(minute, 2, 10, QLatin1Char('0'));
}

int FilterDivisor(int32_t pressure1, int32_t pressure2, int32_t pressureNow, int32_t pressureMax)
{
    constexpr int32_t OnePaPerPixelBelow = 340; // 340 Pa at one a pixel would leave the panel
    // All four pressures share one scale, so a single high one halves the height of the others
    // too.
    const bool small = pressure1 < OnePaPerPixelBelow && pressure2 < OnePaPerPixelBelow
        && pressureNow < OnePaPerPixelBelow && pressureMax < OnePaPerPixelBelow;
    return small ? 1 : 2;
}

int64_t FilterPressureY(int64_t pressure, int divisor) { return 400 - pressure / divisor; }

int64_t FilterHysteresisY(int64_t pressure, int64_t hysteresis, int divisor)
{
    // Truncation comes after the subtraction from 400, unlike in FilterPressureY. Pressure 101,
    // hysteresis 10 and divisor 2 give 45.45, hence row 354.
    const double lowered = (double(pressure) - double(pressure * hysteresis) * 0.01) / divisor;
    return static_cast<int64_t>(400 - lowered); // truncated toward zero
}

int64_t FilterFlowX(int64_t flowNow, int64_t flow1, int64_t flow2)
{
    // Multiplying before dividing keeps the fraction: 1500 between 1000 and 2000 gives 500 * 200 /
    // 1000 + 100 = 200. The comparison also keeps the divisor above zero.
    const int64_t x = flow2 > flow1 ? (flowNow - flow1) * 200 / (flow2 - flow1) + 100 : 200;
    return std::clamp<int64_t>(x, 50, 320);
}
