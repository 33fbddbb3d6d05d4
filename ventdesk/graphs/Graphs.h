#pragma once
#include "GraphValueView.h"

#include <QRect>
#include <vector>

class QPainter;

// The four graphs of the Graph window. Each paints the whole 700 x 440 picture onto
// `painter` from `values` alone and changes no value. Its texts stand clear of each other;
// with `texts`, their boxes are added to it.
constexpr int GraphWidth = 700;
constexpr int GraphHeight = 440;

void DrawAirflowGraph(QPainter& painter, const GraphValues& values, std::vector<QRect>* texts = nullptr);
void DrawHeatingLineGraph(QPainter& painter, const GraphValues& values, std::vector<QRect>* texts = nullptr);
void DrawSpeedClockGraph(QPainter& painter, const GraphValues& values, std::vector<QRect>* texts = nullptr);
void DrawSetpointClockGraph(QPainter& painter, const GraphValues& values, std::vector<QRect>* texts = nullptr);
void DrawFilterGraph(QPainter& painter, const GraphValues& values, std::vector<QRect>* texts = nullptr);

// The graph of tab 0 "M2 Ventilation", 1 "M10 Heatline", 2 "M60 Time clock" (the speed
// chart in constant-flow mode, "Flow control mode" 0, else the setpoint chart) or
// 3 "M70 Filters"; any other tab draws nothing.
void DrawGraphOfTab(QPainter& painter, int tab, const GraphValues& values, std::vector<QRect>* texts = nullptr);
