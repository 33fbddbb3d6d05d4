#include "AppStart.h"
#include "Dialogs.h"
#include "Journal.h"
#include "LogWindow.h"
#include "MainWindow.h"
#include "VerifyJournal.h"

#include <QApplication>
#include <cstdio>
#include <cstring>
#include <exception>

namespace {

// `ventdesk --verify-journal [FILE]` checks the journal's hash chain without a window.
int verifyJournal(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const JournalVerdict verdict = VerifyJournalFile(arguments.size() > 2 ? arguments.at(2) : JournalPath());
    std::fputs(verdict.text.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
    return verdict.exitCode;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--verify-journal") == 0)
        return verifyJournal(argc, argv);
    QApplication app(argc, argv);
    // Qt shows no task bar text apart from the window caption; the application
    // name is what the desktop groups and names the program by.
    QApplication::setApplicationName(QLatin1String(ApplicationTitle));
    try {
        CreateForms();
        Form1->show();
        Form3->OfferRecoveredLog(Form1);
        app.exec();
    } catch (const std::exception& error) {
        dialogs().showError(nullptr, QLatin1String(ApplicationTitle), QString::fromLocal8Bit(error.what()));
    }
    DestroyForms();
    return 0;
}
