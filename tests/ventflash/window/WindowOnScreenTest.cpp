/*
 * Shows the uploader window over a fake serial line and fails if its frame leaves the screen or
 * any of its texts is cut off.
 */
#include "FakeSerialLine.h"
#include "ScreenFitChecks.h"
#include "TestMain.h"
#include "UploaderWindow.h"

#include <QTemporaryDir>
#include <QTest>

// ventflash's window on the screen this run was started with (VENTROVA_SCREEN,
// QT_SCALE_FACTOR): wholly on the available area, no text cut off.
class WindowOnScreenTest : public QObject {
    Q_OBJECT
private slots:
    void window_opensWhollyOnTheScreen_withNoTextCutOff()
    {
        // Declared before the window, so the directory is removed only after the window is
        // destroyed.
        QTemporaryDir dir;
        TForm1 window(new FakeSerialLine);
        window.setSettingsPath(dir.filePath(QStringLiteral("default.ini")));
        window.show();
        // The frame's place and size are settled only once the window system has shown the window,
        // so both checks wait for that.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY2(onTheScreen(&window), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                      .arg(window.frameGeometry().x())
                                                      .arg(window.frameGeometry().y())
                                                      .arg(window.frameGeometry().width())
                                                      .arg(window.frameGeometry().height())));
        const QStringList cut = cutTexts(&window);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }
};

int main(int argc, char** argv) { return runTestClasses<WindowOnScreenTest>(argc, argv); }

#include "WindowOnScreenTest.moc"
