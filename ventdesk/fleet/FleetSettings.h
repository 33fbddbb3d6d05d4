#pragma once
#include <QString>

// The [Fleet] section of ventdesk.ini: where the company's fleet repository is and who
// signs in. The token never stands here: it lives in the system's keychain (FleetToken).
struct FleetSettings {
    QString url;
    QString user;
    QString caFile; // optional: a PEM file of the company's own certificate authority
    bool isSet() const { return !url.trimmed().isEmpty(); }
};

FleetSettings ReadFleetSettings(const QString& iniPath);
// Keeps every other section of the file. False when it could not be written.
bool WriteFleetSettings(const QString& iniPath, const FleetSettings& settings);
