/*
 * Moves the fleet's settings between a struct and one ini section, as trimmed UTF-8, loading the
 * file anew on each call.
 */
#include "FleetSettings.h"

#include "IniFile.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QByteArray Section = "Fleet";

QString read(const IniFile& ini, const char* key) { return QString::fromUtf8(ini.value(Section, key)).trimmed(); }

} // namespace

FleetSettings ReadFleetSettings(const QString& iniPath)
{
    IniFile ini;
    ini.load(iniPath);
    // Filled by position: all three fields are QString, so a wrong order would still compile.
    return {read(ini, "Url"), read(ini, "User"), read(ini, "CaFile")};
}

bool WriteFleetSettings(const QString& iniPath, const FleetSettings& settings)
{
    IniFile ini;
    // Loaded before the values are set, so that the other sections are there to be saved again.
    ini.load(iniPath);
    ini.setValue(Section, "Url", settings.url.trimmed().toUtf8());
    ini.setValue(Section, "User", settings.user.trimmed().toUtf8());
    ini.setValue(Section, "CaFile", settings.caFile.trimmed().toUtf8());
    // When the folder cannot be made, the save is not tried.
    return MakePrivateFolder(QFileInfo(iniPath).absolutePath()) && ini.save(iniPath, FileMode::Private);
}
