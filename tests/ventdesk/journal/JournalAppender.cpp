// A second writer of a journal for the tests: appends COUNT notes "TEXT n" to the journal
// at PATH, as a ventdesk of its own would, and says on standard error what went wrong.
// Exit code 0 when every note was appended.
#include "Journal.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fputs("usage: journal_appender PATH COUNT TEXT\n", stderr);
        return 2;
    }
    Journal journal(args[1]);
    journal.open();
    const int count = args[2].toInt();
    int appended = 0;
    while (appended < count && journal.append("note", JsonMembers().text("text", args[3] + QLatin1Char(' ') + QString::number(appended))))
        ++appended;
    journal.waitSynced();
    const QString problem = journal.takeProblem();
    if (!problem.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(problem));
    return appended == count ? 0 : 1;
}
