#pragma once
// ventdesk's windows against ventsim on port 1, where the main window opens at start:
// the set-up, the loss and the return of the controller that the end-to-end tests share.
#include "ComPort.h"
#include "DeviceLink.h"
#include "MainWindowFixture.h"
#include "VentsimProcess.h"

#include <QLabel>
#include <QTest>
#include <memory>

class VentsimSession {
public:
    // One controller byte every 100 us: as fast as the link takes it.
    explicit VentsimSession(QStringList arguments = {"--byte-time", "100"}) : m_arguments(std::move(arguments)) {}

    // Starts ventsim, then the windows. False when ventsim did not link its port.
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
    }

    // The controller goes away: the port closes, and the main window, ticked by hand
    // since nothing arrives on a closed port, shows the link lost.
    void loseController()
    {
        sim->stop();
        QTRY_COMPARE(Form1->LabelComOpen->text(), QStringLiteral("Closed"));
        Form1->Timer1->stop();
        tickUntilLinkLost();
        QCOMPARE(Form1->LabelInfo->text(), QString(NoConnectionText));
    }

    // The controller is back on the same port; the port reopens on the 2 s timer's next
    // turn and polling brings a process reply. The main window's timer runs afterwards.
    void bringControllerBack()
    {
        QVERIFY(startSimulator());
        Form1->TimerReopenTimer();
        QVERIFY(Form1->ApdComPort1->isOpen());
        Form1->Timer1->start();
        QTRY_COMPARE_WITH_TIMEOUT(Form1->LabelInfo->text(), QString(ProcessReceivedText), 5000);
    }

    std::unique_ptr<VentsimProcess> sim;

private:
    bool startSimulator()
    {
        sim = std::make_unique<VentsimProcess>(m_arguments);
        return sim->waitReady();
    }

    QStringList m_arguments;
};
