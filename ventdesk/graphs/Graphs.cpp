#include "Graphs.h"

#include "ValueStore.h"

void DrawGraphOfTab(QPainter& painter, int tab)
{
    constexpr int FlowControlModeId = 92; // 0: constant flow, the clocks choose a speed
    switch (tab) {
    case 0: DrawAirflowGraph(painter); break;
    case 1: DrawHeatingLineGraph(painter); break;
    case 2: ParamValues[FlowControlModeId] == 0 ? DrawSpeedClockGraph(painter) : DrawSetpointClockGraph(painter); break;
    case 3: DrawFilterGraph(painter); break;
    default: break;
    }
}
