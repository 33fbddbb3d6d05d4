#pragma once

class QPainter;

// The four graphs of the Graph window. Each paints the whole 700 x 440 picture onto
// `painter` from ParamValues alone and changes no value.
constexpr int GraphWidth = 700;
constexpr int GraphHeight = 440;

void DrawAirflowGraph(QPainter& painter);
void DrawHeatingLineGraph(QPainter& painter);
void DrawSpeedClockGraph(QPainter& painter);
void DrawSetpointClockGraph(QPainter& painter);
void DrawFilterGraph(QPainter& painter);

// The graph of tab 0 "M2 Ventilation", 1 "M10 Heatline", 2 "M60 Time clock" (the speed
// chart in constant-flow mode, "Flow control mode" 0, else the setpoint chart) or
// 3 "M70 Filters"; any other tab draws nothing.
void DrawGraphOfTab(QPainter& painter, int tab);
