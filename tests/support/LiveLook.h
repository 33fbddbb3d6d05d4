#pragma once
// Whether the windows show the process values as live: the pages, the Overview and the
// Graph window, for tests that run the program's windows.
#include "GraphWindow.h"
#include "MainWindowFixture.h"
#include "OverviewItems.h"
#include "OverviewWindow.h"

#include <QLabel>
#include <QTest>

namespace livelook {

inline const QColor Grey(0x80, 0x80, 0x80);
inline const QColor LiveTeal(0x00, 0x80, 0x80);

// The text colours of the Overview's value labels, each once.
inline QList<QColor> overviewValueColours()
{
    QList<QColor> colours;
    for (int role = 0; role < OverviewRoleCount; ++role) {
        if (OverviewRoles[role].look != ItemLook::Value)
            continue;
        for (int panel = 0; panel < OverviewPanelCount; ++panel) {
            const char* name = OverviewRoles[role].names[panel];
            const auto* label = name ? Form2->findChild<QLabel*>(QLatin1String(name)) : nullptr;
            const QColor colour = label ? label->palette().color(QPalette::WindowText) : QColor();
            if (label && !colours.contains(colour))
                colours << colour;
        }
    }
    return colours;
}

inline QLabel* measuredNotLive() { return Form4->findChild<QLabel*>(QStringLiteral("LabelMeasuredNotLive")); }

// The pages, the Overview and the Graph window all show the process values as live, or all
// as stale: the Overview shown and the Graph window on a graph that marks a measured value.
inline void checkEveryWindow(bool live)
{
    QCOMPARE(textColour(fieldNamed("Temp NTC1 (ODA)")), live ? QColor(Qt::black) : Grey);
    QCOMPARE(overviewValueColours(), QList<QColor>({live ? LiveTeal : Grey}));
    QCOMPARE(measuredNotLive()->isVisible(), !live);
}

} // namespace livelook

using livelook::checkEveryWindow;
