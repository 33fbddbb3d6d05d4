// The Graph window as the program runs it: first show, the 2 s redraw, tab changes,
// copy and save of the picture. The main window's Graph button: mainwindow/CommandsTest.
#include "GoldenImages.h"
#include "GraphValues.h"
#include "GraphWindow.h"
#include "Graphs.h"
#include "ParamIds.h"
#include "Pixels.h"
#include "ScriptedDialogs.h"
#include "TestMain.h"
#include "TestShots.h"

#include <QAction>
#include <QClipboard>
#include <QLabel>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

namespace {

// Draws the expected picture straight through DrawGraphOfTab, without the window, from the value
// store as it stands at the call. A test that changes a setting must therefore call this after the
// change, or it compares against the old graph.
QImage graphOfTab(int tab)
{
    // The same format as shown() returns: QImage's == calls two images of different formats
    // unequal. The pixels start uninitialised, so equality also needs the drawing to cover the
    // whole area.
    QImage image(GraphWidth, GraphHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    DrawGraphOfTab(painter, tab, StoreGraphValues());
    return image;
}

// Takes the picture from the label and not from a grab of the window, so tabs and frame play no
// part. While the label has no pixmap yet the result is a null image, which
// firstShow_drawsTheCurrentTab relies on.
QImage shown(const QWidget* window)
{
    return window->findChild<QLabel*>(QStringLiteral("Image1"))->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
}

// Widgets are looked up by object name and type; findChild gives null when either differs, so a
// rename in the form has to be followed here.
QTabBar* tabsOf(const QWidget* window) { return window->findChild<QTabBar*>(QStringLiteral("TabControl1")); }
QTimer* timerOf(const QWidget* window) { return window->findChild<QTimer*>(QStringLiteral("Timer1")); }

// One tick of the window's timer, as if its 2 s had passed.
void tick(QWidget* window) { QVERIFY(QMetaObject::invokeMethod(timerOf(window), "timeout")); }

// The match is on the whole caption, including the ellipsis character of the save action. Without
// a match the result is null, and the callers use it unchecked.
QAction* actionNamed(const QWidget* window, const QString& text)
{
    for (QAction* action : window->findChild<QLabel*>(QStringLiteral("Image1"))->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

} // namespace

// Every test gets factory settings and a window of its own that has not been shown yet. Most tests
// then change the store, let the window react and compare shown() with a picture drawn directly
// from the same store.
class GraphWindowTest final : public QObject {
    Q_OBJECT
private slots:
    // Runs once, ahead of the first init(), so it is in force before any window is built.
    void initTestCase() { useFixedButtonFace(); }

    void init()
    {
        // The store is global: without this, values such as the 1234 set by the timer test would
        // reach the tests after it.
        setFactoryValues();
        ControlBlockKnown = 1; // the graphs show what the controller holds
        window = std::make_unique<TForm4>();
    }
    // The timer is a descendant of the window and goes with it, so no tick is left over while the
    // next init() refills the store.
    void cleanup() { window.reset(); }

    void window_isLaidOutWithItsFourTabs()
    {
        QCOMPARE(window->windowTitle(), QStringLiteral("Graph's"));
        QTabBar* tabs = tabsOf(window.get());
        QCOMPARE(tabs->count(), 4);
        const QStringList captions{"M2 Ventilation", "M10 Heatline", "M60 Time clock", "M70 Filters"};
        for (int tab = 0; tab < 4; ++tab)
            QCOMPARE(tabs->tabText(tab), captions[tab]);
        QCOMPARE(tabs->currentIndex(), 0);
        // The picture shows the graphs at their own size, whole, beneath the tabs.
        const QRect image = window->findChild<QLabel*>(QStringLiteral("Image1"))->geometry();
        QCOMPARE(image.size(), QSize(GraphWidth, GraphHeight));
        QVERIFY(QRect(QPoint(0, 0), window->size()).contains(image));
        // The bottom edge of the tabs is mapped to window coordinates first, since the tab bar's
        // own y = 0 is its top edge, wherever it sits in the window.
        QVERIFY(image.top() >= tabs->mapTo(window.get(), QPoint(0, tabs->height())).y());
        // The timer already runs before the first show; a hidden window must therefore ignore its
        // ticks, as timer_redrawsOnlyWhileVisible checks.
        QVERIFY(timerOf(window.get())->isActive());
        QCOMPARE(timerOf(window.get())->interval(), 2000);
    }

    void firstShow_drawsTheCurrentTab()
    {
        // No picture before the show proves that showing draws it, not the constructor.
        QVERIFY(shown(window.get()).isNull());
        window->show();
        QCOMPARE(shown(window.get()), graphOfTab(0));
    }

    void timer_redrawsOnlyWhileVisible()
    {
        window->show();
        window->hide();
        setValues({{ParamId::SupplyAirSetpoints[0], 1234}, {ParamId::RequestSupplyAir, 1000}});
        tick(window.get());
        // graphOfTab already uses the new values here, so a difference means that the label still
        // holds the picture from before the hide.
        QVERIFY(shown(window.get()) != graphOfTab(0));
        window->show(); // shown again: drawn at once
        QCOMPARE(shown(window.get()), graphOfTab(0));
        // After the show the picture matches the store again, so another change is needed to tell
        // a redraw by the tick from no redraw at all.
        setValues({{2, 3000}});
        tick(window.get());
        QCOMPARE(shown(window.get()), graphOfTab(0));
    }

    void tabChange_redrawsAtOnceAndDelaysTheNextTick()
    {
        window->show();
        // A stopped timer stands for one about to fire: only a restart makes it run again,
        // and then with a whole period ahead.
        QTimer* timer = timerOf(window.get());
        timer->stop();
        tabsOf(window.get())->setCurrentIndex(3);
        QVERIFY(timer->isActive());
        // With the 2000 ms period more than 1000 ms must be left, which allows for a slow redraw
        // between restart and check. A stopped timer would report -1.
        QVERIFY2(timer->remainingTime() > timer->interval() / 2, qPrintable(QString::number(timer->remainingTime())));
        QCOMPARE(shown(window.get()), graphOfTab(3));
    }

    void clockTab_chartFollowsTheFlowControlMode()
    {
        // Clock 1 switches at minute 960, which is 16:00, so the chart has a switch time to draw.
        setClock(1, 960, 1, 5);
        window->show();
        tabsOf(window.get())->setCurrentIndex(2);
        QCOMPARE(shown(window.get()), drawGraph(DrawSpeedClockGraph));
        // Setting 92 decides the chart: at its factory value the tab shows the speed chart, at 1
        // the set-point chart. The store tells nobody of a change, so the tick has to bring the
        // new chart.
        setValues({{92, 1}});
        tick(window.get());
        QCOMPARE(shown(window.get()), drawGraph(DrawSetpointClockGraph));
    }

    void copyGraph_putsThePictureOnTheClipboard()
    {
        window->show();
        actionNamed(window.get(), QStringLiteral("Copy graph"))->trigger();
        QCOMPARE(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), graphOfTab(0));
    }

    void saveGraph_writesThePictureAsPng()
    {
        ScriptedDialogs script;
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("airflow.png"));
        script.fileChoices.push_back(path);
        window->show();
        actionNamed(window.get(), QStringLiteral("Save graph as PNG\u2026"))->trigger();
        QVERIFY(script.errors.isEmpty());
        QCOMPARE(script.fileDialogs.back().defaultSuffix, QStringLiteral("png"));
        QVERIFY(script.fileDialogs.back().promptOverwrite);
        // PNG loses nothing, so the file read back must equal the drawing pixel for pixel.
        QCOMPARE(QImage(path).convertToFormat(QImage::Format_RGB32), graphOfTab(0));
    }

    void saveGraph_cancelledOrUnwritable()
    {
        ScriptedDialogs script;
        QTemporaryDir folder;
        window->show();
        QAction* save = actionNamed(window.get(), QStringLiteral("Save graph as PNG\u2026"));
        save->trigger(); // no choice scripted: the dialog is cancelled
        QVERIFY(script.errors.isEmpty());
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList());
        // The subfolder "missing" is never made, so the file cannot be opened for writing.
        script.fileChoices.push_back(folder.filePath(QStringLiteral("missing/airflow.png")));
        save->trigger();
        // The whole list is compared: exactly one error, and none from the cancelled save before
        // it.
        QCOMPARE(script.errors, QStringList{QStringLiteral("ERROR: Cannot write to file.")});
    }

    // Settings that nobody read are drawn, but the picture and the window say so, and the
    // copied and the saved picture carry the line; once read, the graph stands alone.
    void unknownSettings_areSaidSoOnThePictureInTheWindowAndInItsCopies()
    {
        // Overrides init() before the show, so that the very first drawing already carries the
        // line.
        ControlBlockKnown = 0;
        ScriptedDialogs script;
        QTemporaryDir folder;
        window->show();
        auto* note = window->findChild<QLabel*>(QStringLiteral("LabelSettingsNotRead"));
        QVERIFY(note->isVisible());
        QCOMPARE(note->text(), QStringLiteral("Settings not read: read them with Get"));
        const QImage picture = shown(window.get());
        QCOMPARE(redPixels(graphOfTab(0)), 0); // the airflow graph draws nothing red of its own
        // As the graph alone has 0 red pixels, all the red counted here comes from the line drawn
        // over it.
        QVERIFY(redPixels(picture) > 200);
        QImage expected = graphOfTab(0);
        {
            // The inner block ends the painter before the image is compared.
            QPainter painter(&expected);
            DrawSettingsNotRead(painter);
        }
        QCOMPARE(picture, expected);
        saveShot(window.get(), QStringLiteral("graph-settings-not-read"));
        actionNamed(window.get(), QStringLiteral("Copy graph"))->trigger();
        QCOMPARE(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), picture);
        const QString path = folder.filePath(QStringLiteral("airflow.png"));
        script.fileChoices.push_back(path);
        actionNamed(window.get(), QStringLiteral("Save graph as PNG\u2026"))->trigger();
        QCOMPARE(QImage(path).convertToFormat(QImage::Format_RGB32), picture);

        ControlBlockKnown = 1; // "Get"
        // A tick is enough: the window need not be shown again for the note and the line to go.
        tick(window.get());
        QVERIFY(!note->isVisible());
        QCOMPARE(shown(window.get()), graphOfTab(0));
    }

    void pictureMenu_isReachableFromTheKeyboard()
    {
        auto* image = window->findChild<QLabel*>(QStringLiteral("Image1"));
        QVERIFY(image->focusPolicy() & Qt::TabFocus);
        QCOMPARE(image->contextMenuPolicy(), Qt::ActionsContextMenu);
        // QKeySequence::Copy and Save stand for the platform's own keys, so the test holds where
        // these differ.
        QCOMPARE(actionNamed(window.get(), QStringLiteral("Copy graph"))->shortcut(), QKeySequence(QKeySequence::Copy));
        QCOMPARE(actionNamed(window.get(), QStringLiteral("Save graph as PNG\u2026"))->shortcut(),
                 QKeySequence(QKeySequence::Save));
    }

private:
    std::unique_ptr<TForm4> window;
};

#include "GraphWindowTest.moc"

int main(int argc, char** argv) { return runTestClasses<GraphWindowTest>(argc, argv); }
