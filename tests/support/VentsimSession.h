#pragma once
// ventdesk's windows against ventsim on port 1, where the main window opens at start:
// the set-up, the loss and the return of the controller that the end-to-end tests share.
// Each test function starts a session of its own and waits for what it needs.
#include "ComPort.h"
#include "DeviceLink.h"
#include "MainWindowFixture.h"
#include "PortController.h"
#include "TestMain.h"
#include "VentsimProcess.h"

#include <QLabel>
#include <QTest>
#include <memory>

class VentsimSession {
public:
    // One controller byte every 100 us: as fast as the link takes it.
    explicit VentsimSession(QStringList arguments = {"--byte-time", "100"}) : m_arguments(std::move(arguments)) {}

    // Starts ventsim, then the windows, their timers stopped. False when ventsim did not
    // link its port.
    bool start()
    {
        if (!startSimulator())
            return false;
        startWindows(WindowsLine::ComPort);
        return true;
    }
    void stop()
    {
        stopWindows();
        sim.reset();
        pointFreePortsAtNothing(); // ventsim took its link along
    }

    // The main window polls on its own timer until a process reply came.
    void pollUntilLive()
    {
        Form1->Timer1->start();
        QTRY_COMPARE_WITH_TIMEOUT(Form1->LabelInfo->text(), QString(ProcessReceivedText), 5000);
    }

    // "Get" while polling, and the wait until the controller's settings have come.
    void readSettings()
    {
        pollUntilLive();
        QTRY_VERIFY(Form1->BitBtnHaal->isEnabled());
        Form1->BitBtnHaal->click();
        QTRY_COMPARE_WITH_TIMEOUT(ControlBlockKnown, 1, 5000);
        QTRY_VERIFY(Form1->BitBtnHaal->isEnabled()); // polling again
    }

    // The controller goes away: the port closes, and the main window, ticked by hand
    // since nothing arrives on a closed port, shows the link lost.
    void loseController()
    {
        sim->stop();
        pointFreePortsAtNothing(); // so that port 1 can never open the host's /dev/ttyS0
        QTRY_COMPARE(Form1->LabelComOpen->text(), QStringLiteral("Closed"));
        Form1->Timer1->stop();
        tickUntilLinkLost();
        QCOMPARE(Form1->LabelInfo->text(), QString(NoConnectionText));
    }

    // The controller is back on the same port; the port reopens at the 2 s timer's turn,
    // taken here by hand, and polling brings a process reply. The main window's timer runs
    // afterwards.
    void bringControllerBack()
    {
        QVERIFY(startSimulator());
        Form1->PortControl->reopenIfLost();
        QVERIFY(Form1->ApdComPort1->isOpen());
        pollUntilLive();
    }

    // The controller that comes back next (bringControllerBack) is started with these.
    void setArguments(QStringList arguments) { m_arguments = std::move(arguments); }

    std::unique_ptr<VentsimProcess> sim;

private:
    bool startSimulator()
    {
        sim = std::make_unique<VentsimProcess>(m_arguments);
        return sim->waitReady();
    }

    QStringList m_arguments;
};
