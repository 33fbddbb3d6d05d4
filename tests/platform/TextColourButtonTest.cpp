// TextColourButton draws as a QPushButton does, apart from the caption's colour.
#include "Pixels.h"
#include "TestMain.h"
#include "TextColourButton.h"

#include <QImage>
#include <QPushButton>
#include <QStyle>
#include <QWidget>

namespace {

// Two buttons alike in all but their class, side by side in one window.
struct ButtonPair {
    // The window is the buttons' parent and deletes them with itself, so the two pointers are
    // valid only as long as the pair.
    QWidget window;
    QPushButton* plain;
    TextColourButton* coloured;

    explicit ButtonPair(bool withIcon)
    {
        const QIcon icon = withIcon ? window.style()->standardIcon(QStyle::SP_FileDialogContentsView) : QIcon();
        plain = new QPushButton(icon, QStringLiteral("Log"), &window);
        coloured = new TextColourButton(icon, QStringLiteral("Log"), &window);
        for (QPushButton* button : {plain, static_cast<QPushButton*>(coloured)}) {
            button->setIconSize(QSize(32, 32));
            button->resize(161, 61);
        }
        // The first button ends at y = 61, so starting at 70 keeps the two from overlapping, and
        // 70 + 61 = 131 still lies inside the window's height of 140.
        coloured->move(0, 70);
        window.resize(170, 140);
        window.move(400, 400); // away from the pointer, which would make one look hovered
    }
};

} // namespace

class TextColourButtonTest : public QObject {
    Q_OBJECT
private slots:
    void withoutAColour_drawsExactlyAsAPushButton_data()
    {
        QTest::addColumn<bool>("withIcon");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("caption") << false << false << true;
        QTest::newRow("icon and caption") << true << false << true;
        // Focus is only combined with an enabled button: a disabled one cannot take it, and the
        // hasFocus() check would fail.
        QTest::newRow("focused") << true << true << true;
        QTest::newRow("disabled") << true << false << false;
    }
    void withoutAColour_drawsExactlyAsAPushButton()
    {
        QFETCH(bool, withIcon);
        QFETCH(bool, focused);
        QFETCH(bool, enabled);
        ButtonPair pair(withIcon);
        pair.window.show();
        // A widget has the focus only in the active window, so without this wait hasFocus() could
        // fail below.
        QVERIFY(QTest::qWaitForWindowActive(&pair.window));
        QImage drawn[2];
        // Each button is set up and grabbed in the same turn, because only one of them can hold
        // the focus at a time.
        for (int i = 0; i < 2; ++i) {
            QPushButton* button = i == 0 ? pair.plain : pair.coloured;
            button->setEnabled(enabled);
            if (focused) {
                button->setFocus(Qt::TabFocusReason);
                QVERIFY(button->hasFocus());
            } else {
                // Showing the window may have given one button the focus, and its focus mark would
                // then make the two images differ.
                button->clearFocus();
            }
            drawn[i] = button->grab().toImage();
        }
        QCOMPARE(drawn[1].size(), drawn[0].size());
        QCOMPARE(drawn[1], drawn[0]);
    }

    void aColour_takesTheCaptionOnly_andIsUndoneByAnInvalidColour()
    {
        ButtonPair pair(true);
        const QImage plain = pair.coloured->grab().toImage();
        // With no red in the icon or the face to begin with, red pixels counted later can only
        // come from the caption.
        QCOMPARE(redPixels(plain), 0);
        pair.coloured->setTextColour(Qt::red);
        QCOMPARE(pair.coloured->textColour(), QColor(Qt::red));
        const QImage red = pair.coloured->grab().toImage();
        // A low bound is enough: redPixels skips the paler antialiased edges, and how many pixels
        // the strokes fill depends on the font.
        QVERIFY(redPixels(red) > 20);
        // The face around the caption is untouched: the corners are as before.
        QCOMPARE(red.copy(0, 0, 12, 12), plain.copy(0, 0, 12, 12));
        // An invalid colour brings back the palette's ButtonText, and the drawing must then equal
        // the first image pixel for pixel.
        pair.coloured->setTextColour(QColor());
        QCOMPARE(pair.coloured->textColour(), pair.coloured->palette().color(QPalette::ButtonText));
        QCOMPARE(pair.coloured->grab().toImage(), plain);
    }
};

int main(int argc, char** argv) { return runTestClasses<TextColourButtonTest>(argc, argv); }

#include "TextColourButtonTest.moc"
