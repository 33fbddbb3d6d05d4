#pragma once
#include <QImage>
#include <QWidget>

class QLabel;
class QPainter;
class QTabBar;
class QTimer;

// The Graph window: four diagnostic graphs drawn from the values, the current one
// redrawn every 2 s while the window is visible. Created hidden at start; closing it
// only hides it. The picture's context menu copies it or saves it as a PNG file.
class TForm4 final : public QWidget {
    Q_OBJECT
public:
    explicit TForm4(QWidget* parent = nullptr);
    ~TForm4() override;

    // Shows the window on the graph of `menu` when it has one, else on the tab it had;
    // the tab is drawn at once either way.
    void showGraphFor(int menu);

    // A tab was picked (or set from outside): redraws at once, and the next timed
    // redraw comes a full period later.
    void TabControl1Change(QObject* sender);
    // The settings became known or unknown (ControlBlockKnown): a shown graph says so at once.
    void SettingsKnownChanged();
    // A process reply was stored, or the process values turned stale (ProcessValuesStale):
    // a shown graph that drew them the other way is drawn again at once.
    void MeasuredLiveChanged();

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void Timer1Timer();

private:
    void FormShow();
    void redraw();
    void copyGraph();
    void saveGraph();

    QTabBar* TabControl1;
    QLabel* LabelSettingsNotRead; // beside the tabs while the settings are unknown
    QLabel* LabelMeasuredNotLive; // under the picture while the process values are stale
    bool m_drawnLive = false;     // the picture holds live measured values
    QLabel* Image1;
    QTimer* Timer1;
    QImage m_bitmap; // made on the first show, kept until exit
};

extern TForm4* Form4;

// True when the menu page `menu` has a graph: M02, M10, M60 and M70.
bool HasGraphFor(int menu);

// Said under the picture while the process values are stale: the graphs leave them out.
inline constexpr char MeasuredNotLiveText[] = "No live values from Ventrova XL: the measured values are left out";
// Said in the window and over the picture while the settings are unknown.
inline constexpr char SettingsNotReadText[] = "Settings not read: read them with Get";
// Writes SettingsNotReadText in red in a white box across the middle of a graph's picture,
// so that a copied or saved picture of settings that are not the controller's says so.
void DrawSettingsNotRead(QPainter& painter);
