#pragma once
#include "GraphValueView.h"

class QPainter;

// The four graphs of the Graph window. Each paints the whole 700 x 440 picture onto
// `painter` from `values` alone and changes no value.
constexpr int GraphWidth = 700;
constexpr int GraphHeight = 440;

void DrawAirflowGraph(QPainter& painter, const GraphValues& values);
void DrawHeatingLineGraph(QPainter& painter, const GraphValues& values);
void DrawSpeedClockGraph(QPainter& painter, const GraphValues& values);
void DrawSetpointClockGraph(QPainter& painter, const GraphValues& values);
void DrawFilterGraph(QPainter& painter, const GraphValues& values);

// The graph of tab 0 "M2 Ventilation", 1 "M10 Heatline", 2 "M60 Time clock" (the speed
// chart in constant-flow mode, "Flow control mode" 0, else the setpoint chart) or
// 3 "M70 Filters"; any other tab draws nothing.
void DrawGraphOfTab(QPainter& painter, int tab, const GraphValues& values);
