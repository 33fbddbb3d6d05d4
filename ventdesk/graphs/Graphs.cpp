#include "Graphs.h"

#include "ParamIds.h"

void DrawGraphOfTab(QPainter& painter, int tab, const GraphValues& values)
{
    switch (tab) {
    case 0: DrawAirflowGraph(painter, values); break;
    case 1: DrawHeatingLineGraph(painter, values); break;
    case 2: // in constant flow the clocks choose a speed
        values[ParamId::FlowControlMode] == 0 ? DrawSpeedClockGraph(painter, values) : DrawSetpointClockGraph(painter, values);
        break;
    case 3: DrawFilterGraph(painter, values); break;
    default: break;
    }
}
