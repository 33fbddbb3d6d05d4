#include "ComPort.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>

QObject* newMainWindowTest();
QObject* newPagesTest();
QObject* newEditPanelTest();
QObject* newCommandsTest();
QObject* newFileCommandsTest();

int main(int argc, char** argv)
{
#ifndef Q_OS_WIN
    // Port 1, which the main window opens at start, names a device that is not there:
    // without the link it would be this machine's /dev/ttyS0.
    useOwnConfigFolder();
    QDir().mkpath(ComPort::portsFolder());
    QFile::link(QStringLiteral("/nonexistent/ventdesk-test-port"), ComPort::portsFolder() + QStringLiteral("/COM1"));
#endif
    return runTestObjects(argc, argv, {newMainWindowTest, newPagesTest, newEditPanelTest, newCommandsTest,
                                          newFileCommandsTest});
}
