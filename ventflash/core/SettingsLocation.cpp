/*
 * Tests write permission afresh at each call, so the path may change between calls.
 */
#include "SettingsLocation.h"

#include <QDir>
#include <QFileInfo>

QString SettingsFilePath(const QString& programFolder, const QString& configFolder)
{
    const QString beside = programFolder + QStringLiteral("/default.ini");
#ifdef Q_OS_WIN
    Q_UNUSED(configFolder);
    return beside;
#else
    const QFileInfo file(beside);
    // An existing file that cannot be written sends the settings to configFolder, even when its
    // folder is writable.
    if (file.exists() ? file.isWritable() : QFileInfo(programFolder).isWritable())
        return beside;
    QDir().mkpath(configFolder); // a failure shows when the settings are saved
    return configFolder + QStringLiteral("/default.ini");
#endif
}
