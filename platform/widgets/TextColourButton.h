#pragma once
#include <QColor>
#include <QPushButton>

// A push button whose caption can take its own colour without a change of palette.
//
// Styles keep pixmaps of button faces in QPixmapCache, keyed by the palette's cache key,
// and every setPalette() makes a new key. A caption that blinks through setPalette()
// therefore filled the cache with faces that were never drawn again (10 MiB in five
// minutes of logging) and drew each face afresh. Here the button keeps its palette; a
// proxy of the application's style draws only the caption in the colour.
class TextColourButton : public QPushButton {
    Q_OBJECT
public:
    TextColourButton(const QIcon& icon, const QString& caption, QWidget* parent = nullptr);

    // An invalid colour returns the caption to the palette's ButtonText.
    void setTextColour(const QColor& colour);
    // The colour the caption is drawn in now.
    QColor textColour() const;

private:
    QColor m_textColour;
};
