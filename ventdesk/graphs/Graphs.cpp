/*
 * Picks the drawing function for a tab; the flow control mode is read on each call, so a changed
 * mode shows at the next redraw.
 */
#include "Graphs.h"

#include "ParamIds.h"
#include "ValueStore.h"

void DrawGraphOfTab(QPainter& painter, int tab)
{
    switch (tab) {
    case 0: DrawAirflowGraph(painter); break;
    case 1: DrawHeatingLineGraph(painter); break;
    case 2: // in constant flow the clocks choose a speed
        ParamValues[ParamId::FlowControlMode] == 0 ? DrawSpeedClockGraph(painter) : DrawSetpointClockGraph(painter);
        break;
    case 3: DrawFilterGraph(painter); break;
    default: break;
    }
}
