#pragma once
#include <QProgressBar>

// "Receiving": how many bytes of a reply have come. It moves at most once a tick, and is
// drawn flat in the style's colours (base, highlight and their outlines): the style's own
// bar, with its rounded, shaded chunk, cost more than the rest of a tick. value(), the
// text and the accessible value stay a progress bar's.
class ReceiveBar final : public QProgressBar {
    Q_OBJECT
public:
    explicit ReceiveBar(QWidget* parent = nullptr);

    // Shows `count` bytes, a count beyond the range as a full bar (setValue would ignore
    // it). Redrawn in the event loop's next pass, and only where the fill moves by a pixel
    // or reaches an end: a progress bar repaints at once on a new value, a trip to the
    // display inside the tick.
    void showCount(int count);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Whether a bar of `width` pixels over 0 to `maximum` draws `to` otherwise than `from`: it
// does at its ends, and where the fill moves by at least a pixel.
bool ReceiveBarMoves(int from, int to, int maximum, int width);
