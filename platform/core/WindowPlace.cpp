/*
 * Picks a window's frame in falling order of preference: the remembered frame, the design frame,
 * then a search over a small grid of places. The search crosses the x and y starts from
 * candidateStarts() and ranks each place by covered area, then by squared distance from the design
 * place. keepVisible counts only in that search: a remembered or design frame that fits is
 * returned even where it covers it.
 */
#include "WindowPlace.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// The length of [from, from + length) that lies within [low, high).
int overlap(int from, int length, int low, int high)
{
    return std::max(0, std::min(from + length, high) - std::max(from, low));
}

// Where, from `low` to `high`, a span of `length` may start: the ends, the design start
// and the starts at which its overlap with [keepLow, keepHigh) changes slope.
std::vector<int> candidateStarts(int low, int high, int design, int length, int keepLow, int keepHigh)
{
    // std::clamp needs low <= high, which PlaceWindow() ensures by cutting the window's size to
    // the area first.
    std::vector<int> starts{low, high, design, keepLow - length, keepHigh - length, keepLow, keepHigh};
    for (int& start : starts)
        start = std::clamp(start, low, high);
    return starts;
}

} // namespace

QRect PlaceWindow(const WindowPlaceRequest& request)
{
    if (request.areas.isEmpty())
        return request.design;
    const auto holds = [&](const QRect& frame) {
        return std::any_of(request.areas.begin(), request.areas.end(),
                           [&](const QRect& area) { return area.contains(frame); });
    };
    if (request.remembered.isValid() && holds(request.remembered))
        return request.remembered;

    const auto home = std::find_if(request.areas.begin(), request.areas.end(),
                                   [&](const QRect& area) { return area.contains(request.design.topLeft()); });
    const QRect area = home != request.areas.end() ? *home : request.areas.first();
    const QRect design(request.design.topLeft(), request.design.size().boundedTo(area.size()));
    if (area.contains(design))
        return design;

    const int width = design.width();
    const int height = design.height();
    // A null QRect has no width or height, so every place then covers 0 and distance alone
    // decides.
    const QRect keep = request.keepVisible.isValid() ? request.keepVisible : QRect();
    // For an area from 0 to 1000, a design x of 900, a width of 200 and a keep span from 700 to
    // 900, the distinct starts are 0, 800, 500 and 700; of these, 500 is the nearest that clears
    // the span.
    const std::vector<int> xs = candidateStarts(area.left(), area.left() + area.width() - width, design.x(), width,
                                                keep.x(), keep.x() + keep.width());
    const std::vector<int> ys = candidateStarts(area.top(), area.top() + area.height() - height, design.y(), height,
                                                keep.y(), keep.y() + keep.height());
    QRect best;
    bool found = false;
    std::int64_t bestCovered = 0;
    std::int64_t bestDistance = 0;
    for (int x : xs) {
        for (int y : ys) {
            const std::int64_t covered = std::int64_t{overlap(x, width, keep.x(), keep.x() + keep.width())}
                                         * overlap(y, height, keep.y(), keep.y() + keep.height());
            const std::int64_t dx = x - design.x();
            const std::int64_t dy = y - design.y();
            const std::int64_t distance = dx * dx + dy * dy;
            // The strict comparisons leave the first place tried in force when a later one ties on
            // both counts.
            if (!found || covered < bestCovered || (covered == bestCovered && distance < bestDistance)) {
                found = true;
                best = QRect(x, y, width, height);
                bestCovered = covered;
                bestDistance = distance;
            }
        }
    }
    return best;
}
