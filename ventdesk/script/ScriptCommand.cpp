#include "ScriptCommand.h"

#include "ChangeList.h"
#include "ControlsCommands.h"
#include "ControlsFile.h"
#include "ControlsLimits.h"
#include "Dialogs.h"
#include "ScriptLink.h"
#include "TerminalDialogs.h"
#include "ValueNews.h"
#include "ValueStore.h"
#include "Version.h"
#include "VisitJournal.h"
#include "VisitRecord.h"
#include "VisitReport.h"

#include <QDir>
#include <QFileInfo>
#include <climits>
#include <cstdio>

namespace {

const QString PortOption = QStringLiteral("--port");
const QString YesOption = QStringLiteral("--yes");
const std::pair<QString, ScriptCommand::Action> ActionOptions[] = {
    {QStringLiteral("--get"), ScriptCommand::Get},
    {QStringLiteral("--send"), ScriptCommand::Send},
    {QStringLiteral("--report"), ScriptCommand::Report},
};

void say(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

// A file a command names, as the journal and the messages name it.
QString fullPath(const QString& file) { return QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()); }

// The file that --send writes, read as "Load" reads it.
bool readFileToSend(const QString& path, int32_t* loaded) { return LoadedOrSay(nullptr, LoadControlsFile(path, loaded)); }

// The file's values checked against their rows' limits as "Load" checks them, once the
// controller's settings are read: a value outside refuses the whole file, since a script
// has nobody to ask. A value that the controller holds already is no change the file
// makes (the table's factory value of one row lies outside its own limits).
bool fileWithinLimits(const int32_t* loaded)
{
    const std::vector<LimitBreach> breaches =
        ValuesOutsideLimits(loaded, [loaded](int id) { return loaded[id] != DeviceValues[id]; });
    if (breaches.empty())
        return true;
    say(stderr, LimitsQuestion(breaches, QStringLiteral("Nothing was sent.")));
    return false;
}

bool saveSettings(const QString& path)
{
    if (!SaveControlBlock(path)) {
        ShowCannotWrite(nullptr);
        return false;
    }
    say(stdout, QStringLiteral("Controls saved to %1").arg(fullPath(path)));
    return true;
}

// Load, then Send with its question: the writes go out only on a yes.
bool sendFile(const QString& path, const int32_t* loaded, ScriptLink& link)
{
    if (!fileWithinLimits(loaded))
        return false;
    TakeLoadedControls(path, loaded);
    say(stdout, QStringLiteral("Controls loaded from %1").arg(fullPath(path)));
    std::vector<int32_t> madeAgainst;
    if (!link.readForSend(madeAgainst))
        return false;
    const QStringList lines = SendQuestionLines(madeAgainst, INT_MAX);
    if (PendingSendChanges().empty()) {
        link.cancelSend();
        say(stdout, lines.join(QLatin1Char('\n'))); // the controller holds the file already
        return true;
    }
    if (!dialogs().askOkCancel(nullptr, QStringLiteral("Warning"), lines.join(QLatin1Char('\n')))) {
        link.cancelSend();
        say(stderr, QStringLiteral("Nothing was sent."));
        return false;
    }
    return link.sendConfirmed();
}

// The visit ends with its departure, what the controller holds now, and is reported.
bool writeReport(const QString& name)
{
    Visit->endVisit();
    Visit->waitForHistory(); // what changed since the unit's visit before
    JournalHistory history(Visit->journal());
    const QList<VisitRecord>& visits = history.visitsFor(Visit->unit());
    const qsizetype index = VisitToReport(visits, Visit->journal().run());
    if (index < 0) {
        say(stderr, QStringLiteral("The journal holds no visit to report."));
        return false;
    }
    if (!WriteVisitReport(name, GatherReport(visits, index, Visit->journal().lastHash()))) {
        ShowCannotWrite(nullptr);
        return false;
    }
    QStringList written;
    for (const QString& path : ReportPaths(name))
        written << fullPath(path);
    say(stdout, QStringLiteral("Report written: %1").arg(written.join(QStringLiteral(", "))));
    return true;
}

bool carryOut(const ScriptCommand& command, const int32_t* loaded, ScriptLink& link)
{
    switch (command.action) {
    case ScriptCommand::Get: return saveSettings(command.file);
    case ScriptCommand::Send: return sendFile(command.file, loaded, link);
    case ScriptCommand::Report: return writeReport(command.file);
    case ScriptCommand::None: break;
    }
    return false;
}

// What can be settled before the port opens: the file to send read, and whether the files
// to write may replace those that stand there.
bool readyToStart(const ScriptCommand& command, int32_t* loaded)
{
    bool ready = false;
    switch (command.action) {
    case ScriptCommand::Get: ready = MayReplaceFiles(nullptr, {command.file}, dialogs()); break;
    case ScriptCommand::Send: return readFileToSend(command.file, loaded);
    case ScriptCommand::Report: ready = MayReplaceReportFiles(nullptr, command.file, QString()); break;
    case ScriptCommand::None: break;
    }
    if (!ready)
        say(stderr, QStringLiteral("Nothing was written."));
    return ready;
}

} // namespace

bool AsksForScriptCommand(const QStringList& arguments)
{
    bool asks = false;
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
            return false;
        asks = asks || argument == PortOption || argument == YesOption ||
               std::any_of(std::begin(ActionOptions), std::end(ActionOptions),
                           [&](const auto& option) { return argument == option.first; });
    }
    return asks;
}

ScriptCommand ReadScriptCommand(const QStringList& arguments)
{
    ScriptCommand command;
    bool portGiven = false;
    auto wrong = [&](const QString& why) {
        if (command.wrong.isEmpty())
            command.wrong = why;
    };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const bool valueFollows = i + 1 < arguments.size() && !arguments[i + 1].startsWith(QLatin1String("--"));
        const auto action = std::find_if(std::begin(ActionOptions), std::end(ActionOptions),
                                         [&](const auto& option) { return argument == option.first; });
        if (argument == YesOption) {
            command.yes = true;
        } else if (argument == PortOption) {
            bool number = false;
            command.port = valueFollows ? arguments[i + 1].toInt(&number) : 0;
            if (!number || command.port < 1)
                wrong(QStringLiteral("--port takes a port number of 1 or more"));
            portGiven = true;
            i += valueFollows ? 1 : 0;
        } else if (action != std::end(ActionOptions)) {
            if (command.action != ScriptCommand::None)
                wrong(QStringLiteral("give one of --get, --send and --report"));
            command.action = action->second;
            if (!valueFollows || arguments[i + 1].isEmpty())
                wrong(QStringLiteral("%1 takes a file name").arg(argument));
            else
                command.file = arguments[++i];
        } else {
            wrong(QStringLiteral("unknown option '%1'").arg(argument));
        }
    }
    if (command.action == ScriptCommand::None)
        wrong(QStringLiteral("give one of --get, --send and --report"));
    else if (!portGiven)
        wrong(QStringLiteral("--port N names the controller's port"));
    return command;
}

int RunScriptCommand(const ScriptCommand& command)
{
    TerminalDialogs terminal(command.yes);
    setDialogs(&terminal);
    int32_t loaded[ValuesPerBlock] = {};
    bool done = readyToStart(command, loaded);
    if (done) {
        VisitJournal journal;
        Visit = &journal;
        QObject::connect(&journal, &VisitJournal::problem, &journal,
                         [](const QString& text) { say(stderr, QStringLiteral("Journal: ") + text); });
        journal.listenTo(News(), [&command] { return command.port; });
        journal.open(QLatin1String(VentdeskTitle));
        {
            ScriptLink link(command.port);
            // A link lost while the question waits stops it: the answer would be to old values.
            terminal.setGiveUp([&link] { return !link.failure().isEmpty(); });
            done = link.connect() && link.readSettings() && carryOut(command, loaded, link);
            if (!link.failure().isEmpty())
                say(stderr, link.failure());
            journal.endVisit(); // as closing the window ends it
            terminal.setGiveUp([] { return false; });
        }
        journal.journal().waitSynced();
        Visit = nullptr;
    }
    setDialogs(nullptr);
    return done ? 0 : 1;
}
