#pragma once
#include <QObject>
#include <QRect>
#include <functional>

class QScrollArea;
class QWidget;

// Keeps a top-level window wholly on the screen's available area (see PlaceWindow): at its
// first showing it opens where the engineer left it in an earlier run if that still fits,
// else at its design place if that fits, else moved inside keeping its size; a window
// larger than the area is made smaller and its controls scroll. To that end its controls
// stand on a surface of the design size inside a frameless scroll area that fills the
// window, which shows no scroll bar while the window has its design size. A window laid out
// by a layout keeps it on the surface, whose smallest size is then the window's minimum
// size where one is set.
//
// A place is the frame's top left corner and the size of the window inside its frame,
// as QWidget::pos() and size() give them.
class ScreenFit final : public QObject {
    Q_OBJECT
public:
    // At the end of the window's constructor, once its controls, its design place (move())
    // and its size (or fixed size, or minimum size) are set. The fit is owned by the window.
    static ScreenFit* install(QWidget* window);
    // The fit installed on `window`, or nullptr.
    static ScreenFit* of(const QWidget* window);

    // The widget that holds the window's controls.
    QWidget* surface() const { return m_surface; }
    // What the window should rather leave visible when it must be moved (in the desktop's
    // coordinates, asked at its first showing; null: nothing).
    void setKeepVisible(std::function<QRect()> keepVisible) { m_keepVisible = std::move(keepVisible); }
    // Where the engineer left the window in an earlier run; used at the first showing
    // where it still fits.
    void setRemembered(const QRect& place) { m_remembered = place; }
    // The place to remember for the next run: where the window stands now when the
    // engineer has moved or resized it away from where the design rules put it; null when
    // it stands there. A window not shown in this run keeps what was remembered.
    QRect placeToRemember() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ScreenFit(QWidget* window);
    void place();

    QWidget* m_window;
    QScrollArea* m_scroll;
    QWidget* m_surface;
    QRect m_design;      // design place and size
    bool m_fixedSize;
    std::function<QRect()> m_keepVisible;
    QRect m_remembered;
    QRect m_designPlace; // where the design rules put it at its first showing
    QRect m_placedAt;    // where it was put then: the design place or the remembered one
    bool m_placed = false;
    bool m_frameGuessed = false; // placed before the window system could tell its frame (X11)
};
