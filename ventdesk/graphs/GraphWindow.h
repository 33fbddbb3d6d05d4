#pragma once
#include <QWidget>

class QTabBar;
class QTimer;

// The Graph window: four diagnostic graphs drawn from the values. Created hidden
// at start; closing it only hides it.
class TForm4 final : public QWidget {
    Q_OBJECT
public:
    explicit TForm4(QWidget* parent = nullptr);
    ~TForm4() override;

    // Shows the window on the graph of `menu` when it has one, else on the tab it had;
    // the tab is redrawn at once either way.
    void showGraphFor(int menu);

    // A tab was picked (or set from outside): the next timed redraw comes a full period later.
    void TabControl1Change(QObject* sender);

    // Tabs 0 "M2 Ventilation", 1 "M10 Heatline", 2 "M60 Time clock", 3 "M70 Filters".
    QTabBar* TabControl1;
    QTimer* Timer1;
};

extern TForm4* Form4;

// True when the menu page `menu` has a graph: M02, M10, M60 and M70.
bool HasGraphFor(int menu);
