/*
 * Picks the drawing function for a tab and hands painter, values and text boxes straight on. The
 * mode is read at each call, so tab 2 follows a changed mode at the next redraw.
 */
#include "Graphs.h"

#include "ParamIds.h"

void DrawGraphOfTab(QPainter& painter, int tab, const GraphValues& values, std::vector<QRect>* texts)
{
    switch (tab) {
    case 0: DrawAirflowGraph(painter, values, texts); break;
    case 1: DrawHeatingLineGraph(painter, values, texts); break;
    case 2: // in constant flow the clocks choose a speed
        values[ParamId::FlowControlMode] == 0 ? DrawSpeedClockGraph(painter, values, texts) : DrawSetpointClockGraph(painter, values, texts);
        break;
    case 3: DrawFilterGraph(painter, values, texts); break;
    default: break;
    }
}
