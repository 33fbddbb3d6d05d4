#include "ProgramEnd.h"

#include "DeskSettings.h"
#include "EndSignals.h"
#include "LogWindow.h"
#include "MainWindow.h"

#include <QGuiApplication>
#if QT_CONFIG(sessionmanager)
#include <QSessionManager>
#endif

void FinishProgram()
{
    if (Form1)
        Form1->FormClose();
    if (Form3)
        Form3->KeepRecordingForRecovery();
    SaveDeskSettings(DeskSettingsPath());
}

ProgramEnd::ProgramEnd() : m_signals(new EndSignals(this))
{
    connect(m_signals, &EndSignals::received, this, &ProgramEnd::endUnasked);
    // Also the only warning on Windows when the session ends: the process is ended right
    // after it, without returning from the event loop.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &FinishProgram);
#if QT_CONFIG(sessionmanager)
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, &ProgramEnd::commitData);
#endif
}

void ProgramEnd::endUnasked()
{
    if (m_ended)
        return;
    m_ended = true;
    FinishProgram();
    QCoreApplication::exit(0);
}

bool ProgramEnd::sessionMayEnd(bool mayAsk) { return !mayAsk || !Form1 || Form1->FormCloseQuery(); }

#if QT_CONFIG(sessionmanager)
// The session manager ends the program afterwards (or another program cancels the end, and
// ventdesk goes on): nothing is closed here.
void ProgramEnd::commitData(QSessionManager& manager)
{
    if (!sessionMayEnd(manager.allowsInteraction()))
        manager.cancel();
    manager.release();
}
#else
void ProgramEnd::commitData(QSessionManager&) {}
#endif
