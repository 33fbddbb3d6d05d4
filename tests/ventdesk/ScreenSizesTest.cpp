/*
 * Measures the windows' geometry, scroll ranges and texts against whatever screen the environment
 * set up, so the same checks serve one run per screen size and scale. Every test function gets its
 * own startWindows() and stopWindows() through init and cleanup, and then reaches the windows
 * through their global pointers. Geometry is read only after a window is exposed, because its
 * frame and layout are not settled before that.
 */
#include "CompareWindow.h"
#include "MainWindowFixture.h"
#include "OverviewWindow.h"
#include "GraphWindow.h"
#include "ScreenFit.h"
#include "ScreenFitChecks.h"
#include "TestMain.h"
#include "TestShots.h"
#include "VisitWindow.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

// ventdesk's four windows on the screen this run was started with (VENTROVA_SCREEN,
// QT_SCALE_FACTOR): each lies wholly on the available area, and no text is cut off.
class ScreenSizesTest : public QObject {
    Q_OBJECT
private slots:
    // Puts the screen into the log, so that a failure can be matched to the size and scale of its
    // run.
    void initTestCase()
    {
        qInfo("screen %dx%d at scale %s: %dx%d available", QGuiApplication::primaryScreen()->geometry().width(),
              QGuiApplication::primaryScreen()->geometry().height(), qgetenv("QT_SCALE_FACTOR").constData(),
              QGuiApplication::primaryScreen()->availableGeometry().width(),
              QGuiApplication::primaryScreen()->availableGeometry().height());
    }
    void init() { startWindows(); }
    void cleanup() { stopWindows(); }

    void allFourWindows_openWhollyOnTheScreen()
    {
        // Nothing below calls show(), so these clicks themselves have to open the other three
        // windows; one that stays hidden fails the wait for exposure.
        Form1->BitBtnVelumo->click();
        Form1->BitBtnLog->click();
        Form1->BitBtnGraph->click();
        for (QWidget* window : std::initializer_list<QWidget*>{Form1, Form2, Form3, Form4}) {
            QVERIFY(QTest::qWaitForWindowExposed(window));
            QVERIFY2(onTheScreen(window), qPrintable(QStringLiteral("%1 at %2,%3 %4x%5")
                                                         .arg(window->windowTitle())
                                                         .arg(window->frameGeometry().x())
                                                         .arg(window->frameGeometry().y())
                                                         .arg(window->frameGeometry().width())
                                                         .arg(window->frameGeometry().height())));
        }
    }

    // Made smaller than its design, a window scrolls to every control.
    void aWindowSmallerThanItsDesign_scrollsToTheRest()
    {
        for (QWidget* window : std::initializer_list<QWidget*>{Form1, Form2, Form3, Form4}) {
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            // QScrollArea puts its widget inside its viewport, so the surface's parent is the
            // viewport and the grandparent is the scroll area.
            const QWidget* surface = ScreenFit::of(window)->surface();
            const auto* scroll = qobject_cast<const QScrollArea*>(surface->parentWidget()->parentWidget());
            QVERIFY(scroll);
            // What the viewport cannot show is what the bars must reach: a 1000x700 surface in an
            // 800x750 viewport gives 200 and -50, so the maxima must be 200 and 0.
            const QSize hidden = surface->size() - scroll->viewport()->size();
            QTRY_COMPARE(scroll->horizontalScrollBar()->maximum(), qMax(0, hidden.width()));
            QTRY_COMPARE(scroll->verticalScrollBar()->maximum(), qMax(0, hidden.height()));
            // Scrolling must not be avoided by squeezing the surface below its minimum size, which
            // would make the ranges above agree for the wrong reason.
            QVERIFY2(surface->width() >= surface->minimumWidth() && surface->height() >= surface->minimumHeight(),
                     qPrintable(window->windowTitle()));
        }
    }

    // The Visit and Compare windows lie on the screen and shrink their lists rather than
    // put the note line and their buttons out of sight.
    void visitAndCompare_fitWithTheirControlsInView()
    {
        const std::pair<QWidget*, QList<QWidget*>> windows[] = {
            {FormVisit, {FormVisit->EditNote, FormVisit->ButtonReport, FormVisit->ButtonEndVisit, FormVisit->GridVisits}},
            {FormCompare, {FormCompare->ButtonSaveSheet, FormCompare->ButtonSendDifferences, FormCompare->GridRows}}};
        for (const auto& [window, controls] : windows) {
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            QVERIFY2(onTheScreen(window), qPrintable(window->windowTitle()));
            for (const QWidget* control : controls) {
                // The controls may be nested in other widgets, so their corners are mapped to the
                // window's coordinates before comparing them with its rectangle.
                const QRect inWindow(control->mapTo(window, QPoint(0, 0)), control->size());
                QVERIFY2(window->rect().contains(inWindow),
                         qPrintable(QStringLiteral("%1 %2 at %3,%4 %5x%6 in %7x%8")
                                        .arg(window->windowTitle(), control->objectName())
                                        .arg(inWindow.x()).arg(inWindow.y()).arg(inWindow.width()).arg(inWindow.height())
                                        .arg(window->width()).arg(window->height())));
            }
            QVERIFY2(cutTexts(window).isEmpty(), qPrintable(cutTexts(window).join(QLatin1Char('\n'))));
            // Reached only by a window that passed the checks above, since a failed one leaves the
            // function. The number after the "x" is the scale factor, not a height: width 1280 at
            // factor 1.5 ends in "-1280x1.5", which keeps the pictures of different runs apart.
            saveShot(window, QStringLiteral("%1-%2x%3").arg(window->objectName()).arg(window->screen()->size().width()).arg(qgetenv("QT_SCALE_FACTOR").constData()));
        }
    }

    void noTextOfTheWindowsOrTheEditingPanel_isCutOff()
    {
        // Findings are gathered from all pages and windows first, so one failure lists every cut
        // text and not just the first.
        QStringList cut;
        for (int page = 0; page < Form1->PageControl1->count(); ++page) {
            Form1->PageControl1->setCurrentIndex(page);
            cut << cutTexts(Form1);
        }
        Form1->PageControl1->setCurrentIndex(PageOfMenu(2));
        enterField(fieldNamed("Supply air 1"));
        // Without this, a panel that never opened could yield an empty list and pass unexamined.
        QVERIFY(Form1->PanelEdit->isVisible());
        cut << cutTexts(Form1->PanelEdit);
        for (QWidget* window : std::initializer_list<QWidget*>{Form2, Form3, Form4}) {
            window->show();
            cut << cutTexts(window);
        }
        // Form1 is searched once per page, so a cut text outside the pages would otherwise be
        // listed again for each page.
        cut.removeDuplicates();
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }
};

int main(int argc, char** argv) { return runTestClasses<ScreenSizesTest>(argc, argv); }

#include "ScreenSizesTest.moc"
