#pragma once
#include <QDir>
#include <QWidget>

// For looking at what an end-to-end test drove: with VENTROVA_TEST_SHOTS naming a folder,
// `window` is saved there as <name>.png; otherwise nothing happens.
inline void saveShot(QWidget* window, const QString& name)
{
    const QString folder = qEnvironmentVariable("VENTROVA_TEST_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    window->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}
