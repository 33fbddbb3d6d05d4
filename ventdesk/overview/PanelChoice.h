#pragma once
#include "OverviewItems.h"

#include <array>
#include <cstdint>

// Which of the six panels are visible, indexed by OverviewPanel.
using PanelVisibility = std::array<bool, OverviewPanelCount>;

// The panels as the window is created: all but the left heat wheel picture visible, so that
// the first showing picks the second picture of the exchanger pairs and the right heat wheel one.
constexpr PanelVisibility InitialPanels = {false, true, true, true, true, true};

// The panels to show when the window is opened, from "Heat Exchanger" and "Bypass position":
// the pair of the layout keeps the picture it showed last, a pair that was hidden comes up
// on its first picture (the right-hand one for the heat wheel), the other pairs are hidden.
PanelVisibility ChoosePanels(const PanelVisibility& shown, int32_t heatExchanger, int32_t bypassPosition);

// "Left <-> Right": the pair on show swaps its two pictures; hidden pairs stay hidden.
PanelVisibility SwapLeftRight(const PanelVisibility& shown);
