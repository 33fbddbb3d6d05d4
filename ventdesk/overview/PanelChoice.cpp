#include "PanelChoice.h"

namespace {

// Bypass positions 2, 3 and 4 put the bypass on the supply side (the Dorvan layout).
bool bypassOnSupplySide(int32_t bypassPosition) { return bypassPosition >= 2 && bypassPosition <= 4; }

// Of a pair, `kept` stays as it is and `other` is shown exactly when `kept` is hidden.
void showOneOf(PanelVisibility& shown, int kept, int other) { shown[other] = !shown[kept]; }

void hidePair(PanelVisibility& shown, int first) { shown[first] = shown[first + 1] = false; }

} // namespace

PanelVisibility ChoosePanels(const PanelVisibility& shown, int32_t heatExchanger, int32_t bypassPosition)
{
    PanelVisibility next = shown;
    if (heatExchanger != 0) {
        if (bypassOnSupplySide(bypassPosition)) {
            showOneOf(next, PanelDorvanSecond, PanelDorvanFirst);
            hidePair(next, PanelRecupFirst);
        } else {
            showOneOf(next, PanelRecupSecond, PanelRecupFirst);
            hidePair(next, PanelDorvanFirst);
        }
        hidePair(next, PanelWheelLeft);
    } else {
        hidePair(next, PanelRecupFirst);
        hidePair(next, PanelDorvanFirst);
        showOneOf(next, PanelWheelLeft, PanelWheelRight);
    }
    return next;
}

PanelVisibility SwapLeftRight(const PanelVisibility& shown)
{
    PanelVisibility next = shown;
    for (int first : {PanelWheelLeft, PanelRecupFirst, PanelDorvanFirst})
        if (next[first] || next[first + 1]) {
            next[first] = !next[first];
            next[first + 1] = !next[first + 1];
        }
    return next;
}
