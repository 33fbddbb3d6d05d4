/*
 * Picks the path of the one default.ini the program uses, and words the candidate places for the
 * help text; on Windows only the place beside the program counts.
 */
#include "SettingsLocation.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString SettingsFilePath(const QString& programFolder, const QString& configFolder)
{
    const QString beside = programFolder + QStringLiteral("/default.ini");
#ifdef Q_OS_WIN
    Q_UNUSED(configFolder);
    return beside;
#else
    const QFileInfo file(beside);
    // An existing file is judged by its own permission, not the folder's: a read-only default.ini
    // in a writable folder still sends the settings to configFolder.
    if (file.exists() ? file.isWritable() : QFileInfo(programFolder).isWritable())
        return beside;
    QDir().mkpath(configFolder); // a failure shows when the settings are saved
    return configFolder + QStringLiteral("/default.ini");
#endif
}

QString SettingsConfigFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/ventrova/ventflash");
}

QString SettingsPlacesText(const QString& programFolder, const QString& configFolder)
{
    const QString beside = QDir::toNativeSeparators(programFolder + QStringLiteral("/default.ini"));
#ifdef Q_OS_WIN
    Q_UNUSED(configFolder);
    return beside;
#else
    return QStringLiteral("%1 where it can be written, else %2").arg(beside, configFolder + QStringLiteral("/default.ini"));
#endif
}
