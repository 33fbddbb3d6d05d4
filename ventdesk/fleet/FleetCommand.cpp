/*
 * Runs one fleet sync from the command line and turns its report into printed lines and an exit
 * code. The settings are checked first, then a token is looked for, and only then does the sync
 * run.
 */
#include "FleetCommand.h"

#include "FleetSync.h"
#include "FleetToken.h"

#include <cstdio>

namespace {

constexpr char TokenVariable[] = "VENTROVA_FLEET_TOKEN";

void print(std::FILE* stream, const QString& line)
{
    std::fputs(line.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
}

} // namespace

int RunFleetSyncCommand(const QString& iniPath, const QString& journalPath)
{
    const FleetSettings settings = ReadFleetSettings(iniPath);
    if (!settings.isSet()) {
        print(stderr, QStringLiteral("fleet: no fleet server is set in [Fleet] Url of %1").arg(iniPath));
        return 1;
    }
    FleetToken keychain;
    QString problem;
    QString token = keychain.readNow(settings, &problem);
    if (token.isEmpty())
        token = qEnvironmentVariable(TokenVariable);
    // A url of kind Path goes ahead without a token; for the other kinds an empty one ends the run
    // here.
    if (token.isEmpty() && CheckFleetUrl(settings.url).kind != FleetUrl::Path) {
        print(stderr, QStringLiteral("fleet: no token: the keychain has none (%1) and %2 is not set").arg(problem, QLatin1String(TokenVariable)));
        return 1;
    }
    FleetSyncRequest request{settings.url, settings.user, token, settings.caFile, FleetFolder(), {journalPath}};
    const FleetSyncReport report = RunFleetSync(request);
    // A single entry still to send is enough to move the whole summary to stderr and return 1.
    const bool whole = report.reached && report.problem.isEmpty() && report.changed.isEmpty() && report.toSend == 0;
    for (const QString& line : report.summary())
        print(whole ? stdout : stderr, line);
    return whole ? 0 : 1;
}
