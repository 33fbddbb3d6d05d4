#pragma once
#include "OverviewItems.h"

#include <QWidget>
#include <array>

class QFrame;
class QPushButton;

// The Overview window: the picture of the unit with the live values written onto it.
// Six pictures (three layouts, each left- and right-hand) lie on top of each other; one
// is visible once the window has been shown. Created hidden at start; closing it only hides it.
class TForm2 final : public QWidget {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

    // Shows the window on the picture that "Heat Exchanger" and "Bypass position" choose now;
    // a later change of either setting shows only at the next opening.
    void showChosenPanel();

    // "Left <-> Right": swaps the two pictures of the layout on show.
    void BitBtnLiReClick();

    // Writes the live values onto all six pictures, whether the window is shown or not.
    // Until the first process reply the labels read "XXX".
    void RefreshOverview();
    // A process reply was stored: the pictures show it at once while the window is shown;
    // a hidden window is brought up to date as it shows, so it costs a poll nothing.
    void ProcessBlockStored();
    // The link was lost: the texts turn to the pages' stale grey and the lamps go out,
    // until the next RefreshOverview after a process reply.
    void ValuesTurnedStale();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void createPanel(int panel);
    void setPanels(const std::array<bool, OverviewPanelCount>& shown);
    void setItemsLive(bool live);

    QPushButton* BitBtnLiRe = nullptr;
    std::array<QFrame*, OverviewPanelCount> m_panels{};
    // Item of each role on each panel; nullptr where the panel has none.
    std::array<std::array<QWidget*, OverviewPanelCount>, OverviewRoleCount> m_items{};
    bool m_stale = false; // shown in the stale look since the link was lost
    bool m_refreshDue = false; // a reply came while the window was hidden
};

extern TForm2* Form2;
