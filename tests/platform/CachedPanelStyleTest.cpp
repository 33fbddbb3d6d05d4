// CachedPanelStyle draws a line edit exactly as the application's style does, whatever
// its state, text colour and background, from its copy as well as the first time.
#include "CachedPanelStyle.h"
#include "TestMain.h"

#include <QImage>
#include <QLineEdit>
#include <QWidget>

// Two line edits that differ only in their place and style stand in one window, the first drawn by
// the application's style and the second by CachedPanelStyle, and their pixels are compared.
class CachedPanelStyleTest : public QObject {
    Q_OBJECT
private slots:
    // The rows vary one property at a time from "a page field"; the last combines focus with the
    // parent's background showing through.
    void drawsExactlyAsTheStyle_data()
    {
        QTest::addColumn<bool>("focused");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("fillsBackground");
        QTest::addColumn<QColor>("textColour");
        QTest::newRow("a page field") << false << true << true << QColor(Qt::black);
        QTest::newRow("a changed setting in red") << false << true << true << QColor(Qt::red);
        QTest::newRow("focused") << true << true << true << QColor(Qt::black);
        QTest::newRow("disabled") << false << false << true << QColor(Qt::black);
        QTest::newRow("over its parent's background") << false << true << false << QColor(Qt::black);
        QTest::newRow("focused over its parent's background") << true << true << false << QColor(Qt::black);
    }
    void drawsExactlyAsTheStyle()
    {
        QFETCH(bool, focused);
        QFETCH(bool, enabled);
        QFETCH(bool, fillsBackground);
        QFETCH(QColor, textColour);
        QWidget window;
        CachedPanelStyle style;
        QLineEdit* fields[2];
        for (int i = 0; i < 2; ++i) {
            fields[i] = new QLineEdit(QStringLiteral("21.5 \u00B0C"), &window);
            fields[i]->setGeometry(10, 10 + 30 * i, 200, 20);
            fields[i]->setReadOnly(true);
            fields[i]->setFocusPolicy(Qt::ClickFocus); // neither takes the focus as the window shows
            fields[i]->setEnabled(enabled);
            fields[i]->setBackgroundRole(QPalette::Window);
            fields[i]->setAutoFillBackground(fillsBackground);
            QPalette palette = fields[i]->palette();
            palette.setColor(QPalette::Text, textColour);
            fields[i]->setPalette(palette);
        }
        // setStyle() does not take ownership, so the local style has to live until the last grab.
        fields[1]->setStyle(&style);
        window.resize(220, 70);
        window.show();
        // hasFocus() is true only in the active window, so the focused rows depend on this wait.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QImage drawn[3]; // the style's field, the cached one, and the cached one again from its copy
        // Passes 0, 1 and 2 grab fields 0, 1 and 1. In the focused rows the second pass moves the
        // focus from field 0 to field 1, so each field has it when grabbed.
        for (int i = 0; i < 3; ++i) {
            QLineEdit* field = fields[i == 0 ? 0 : 1];
            if (focused) {
                field->setFocus(Qt::TabFocusReason);
                QTRY_VERIFY(field->hasFocus());
            }
            QVERIFY(field->hasFocus() == focused);
            // Grabbing the window's rectangle instead of the field itself includes the parent's
            // background, which shows through when the field does not fill its own.
            drawn[i] = window.grab(field->geometry()).toImage();
        }
        QCOMPARE(drawn[1], drawn[0]);
        QCOMPARE(drawn[2], drawn[0]);
    }
};

int main(int argc, char** argv) { return runTestClasses<CachedPanelStyleTest>(argc, argv); }

#include "CachedPanelStyleTest.moc"
