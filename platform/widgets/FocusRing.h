#pragma once
#include <QFocusFrame>

// A ring two pixels wide, in the highlight colour of the focused widget's own palette,
// around whatever control has the keyboard focus: the styles mark the focus faintly or
// not at all on many controls (a read-only field, a bold button). It follows the widget
// as it moves or scrolls and lets every click through.
class FocusRing final : public QFocusFrame {
    Q_OBJECT
public:
    explicit FocusRing(QWidget* parent = nullptr);

    // One ring for the application, moved to each control that takes the focus; a window
    // of its own (a box, a menu) keeps its style's marks.
    static void install();
    static FocusRing* current();

protected:
    void paintEvent(QPaintEvent* event) override;
};
