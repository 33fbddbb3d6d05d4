// The port controller over a scripted line: when it opens the port, and when it says that
// the device behind the port may have changed.
#include "FakeSerialLine.h"
#include "PortController.h"
#include "PortPicker.h"
#include "PortStateLabel.h"
#include "TestMain.h"

#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <memory>

namespace {

// What happens to the port between choose() and the retry. The two values with Missing also make
// the next open fail.
enum class Before { OpenOnItsDevice, DeviceGone, DeviceGoneAndMissing, LinkMoved, LinkMovedToMissing };

} // namespace

class PortControllerTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // The window is the parent of the label, the button and the controller, so deleting it in
        // cleanup() removes them together.
        window = std::make_unique<QWidget>();
        label = new PortStateLabel(window.get());
        listButton = NewPortListButton(window.get());
        line = new FakeSerialLine;
        control = new PortController(line, label, listButton, 16, window.get());
        changes = std::make_unique<QSignalSpy>(control, &PortController::deviceChanged);
    }
    void cleanup()
    {
        // The spy goes first, while the controller it watches still exists.
        changes.reset();
        window.reset();
    }

    void choose_opensAfreshWithTheLineSettings_andCountsAsAChangeEvenWhenItFails()
    {
        // Set while no port is chosen: the values must be kept and reach the line when choose()
        // opens it.
        control->setLineSettings(115200, SerialLine::Parity::Even);
        control->choose(3);
        QVERIFY(line->isOpen());
        QCOMPARE(line->portNumberSet, 3);
        QCOMPARE(line->baudSet, 115200);
        QCOMPARE(line->paritySet, SerialLine::Parity::Even);
        QCOMPARE(label->text(), QStringLiteral("Open"));
        // The spy is not cleared in this test, so the counts 1, 2 and 3 stand for one signal per
        // choose().
        QCOMPARE(changes->size(), 1);

        line->failOpen = true; // nothing at port 4: the port led somewhere before, nowhere now
        control->choose(4);
        QVERIFY(!line->isOpen());
        QCOMPARE(label->text(), QStringLiteral("Closed"));
        QCOMPARE(changes->size(), 2);

        line->failOpen = false;
        line->failSettings = true; // refused settings leave the port closed
        control->choose(5);
        QVERIFY(!line->isOpen());
        QCOMPARE(line->portNumberSet, 5);
        QCOMPARE(changes->size(), 3);
    }

    // The label follows the line without being asked: a device gone shows at once.
    void lineClosing_showsClosedAtOnce_whoeverClosedIt()
    {
        for (const bool gone : {true, false}) {
            control->choose(2);
            QCOMPARE(label->text(), QStringLiteral("Open"));
            if (gone)
                line->disappear();
            else
                line->close(); // as a search does while it tries the port
            QCOMPARE(label->text(), QStringLiteral("Closed"));
        }
        QCOMPARE(changes->size(), 2); // only the chosen numbers: a close alone changes no device
    }

    // Only a retry that leaves the device it was open on, or opens the port afresh, says so:
    // the port left alone on its device keeps what was read through it.
    void retry_reopensOnlyALostPort_andSaysWhenTheDeviceMayHaveChanged_data()
    {
        QTest::addColumn<Before>("before");
        // Attempts to open made by the retry, whether they succeed or not; "open" is the state
        // afterwards.
        QTest::addColumn<int>("opens");
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("changed");
        QTest::newRow("open on its own device: untouched") << Before::OpenOnItsDevice << 0 << true << false;
        QTest::newRow("device gone, back again") << Before::DeviceGone << 1 << true << true;
        // One attempt fails and the port stays closed as it was. No other device has been reached,
        // so no change is reported.
        QTest::newRow("device gone, still missing") << Before::DeviceGoneAndMissing << 1 << false << false;
        QTest::newRow("its link moved to another device") << Before::LinkMoved << 1 << true << true;
        // Here the port was open and has to leave its device, so the change is reported although
        // the new open fails.
        QTest::newRow("its link moved to a missing device") << Before::LinkMovedToMissing << 1 << false << true;
    }
    void retry_reopensOnlyALostPort_andSaysWhenTheDeviceMayHaveChanged()
    {
        QFETCH(Before, before);
        QFETCH(int, opens);
        QFETCH(bool, open);
        QFETCH(bool, changed);
        control->choose(2);
        // choose(2) has itself opened the port and reported a change; clearing the spy and noting
        // openCount leaves only what the retry does.
        changes->clear();
        const int opensBefore = line->openCount;
        line->namesAnother = before == Before::LinkMoved || before == Before::LinkMovedToMissing;
        if (before == Before::DeviceGone || before == Before::DeviceGoneAndMissing)
            line->disappear();
        // Set only now, so that the open inside choose(2) above still succeeded.
        line->failOpen = before == Before::DeviceGoneAndMissing || before == Before::LinkMovedToMissing;

        // Called directly instead of waiting for the timer; no event loop runs in this test, so
        // the timer adds no attempt of its own.
        control->reopenIfLost();
        QCOMPARE(line->openCount - opensBefore, opens);
        QCOMPARE(line->isOpen(), open);
        QCOMPARE(label->text(), open ? QStringLiteral("Open") : QStringLiteral("Closed"));
        QCOMPARE(changes->size(), changed ? 1 : 0);
    }

    void retry_runsEvery2s_butNeverOnPort0_norWhileHeld()
    {
        // The timer is found by its object name, which must stay the same for this test to find
        // it.
        const auto* timer = control->findChild<QTimer*>(QStringLiteral("TimerReopen"));
        QCOMPARE(timer->interval(), 2000);
        QVERIFY(timer->isActive());

        control->reopenIfLost(); // no number chosen yet
        QCOMPARE(line->openCount, 0);
        control->choose(2);
        line->disappear();
        control->setHeld(true); // an upload runs through the port
        QVERIFY(!listButton->isEnabled());
        control->reopenIfLost();
        // Still the one open from choose(2): the retry while held made no attempt, although the
        // port was lost.
        QCOMPARE(line->openCount, 1);
        QVERIFY(!line->isOpen());

        control->setHeld(false);
        QVERIFY(listButton->isEnabled());
        control->reopenIfLost();
        // Once released, the next retry makes the second open.
        QCOMPARE(line->openCount, 2);
        QVERIFY(line->isOpen());
    }

private:
    std::unique_ptr<QWidget> window;
    // The raw pointers belong to the window's tree and are good only between init() and cleanup().
    PortStateLabel* label = nullptr;
    QToolButton* listButton = nullptr;
    FakeSerialLine* line = nullptr; // owned by the controller
    PortController* control = nullptr;
    std::unique_ptr<QSignalSpy> changes;
};

int main(int argc, char** argv) { return runTestClasses<PortControllerTest>(argc, argv); }

#include "PortControllerTest.moc"
