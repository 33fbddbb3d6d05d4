#pragma once
#include "FleetSettings.h"

#include <QObject>
#include <functional>

// The fleet token in the system's keychain through QtKeychain (Secret Service on Linux,
// Credential Manager on Windows), one per user and server. Where no keychain answers, the
// token given in this run is kept in memory until the program ends, and never written.
class FleetToken : public QObject {
    Q_OBJECT
public:
    using Answer = std::function<void(const QString& token, const QString& problem)>;

    // Gives the token on the calling thread once the keychain answered: the one of this run
    // first, then the stored one; empty (with the keychain's problem) when there is none.
    void read(const FleetSettings& settings, Answer answer);
    // Stores `token` in the keychain, and keeps it for this run in any case. `done` gets the
    // keychain's problem, empty when it took the token.
    void store(const FleetSettings& settings, const QString& token, std::function<void(const QString& problem)> done);
    // The keychain's answer, waited for in a local event loop: for --fleet-sync.
    QString readNow(const FleetSettings& settings, QString* problem);

    bool keptInMemoryOnly() const { return m_memoryOnly; }

    // Where the keychain files it: "ventrova fleet", and the user at the server.
    static QString keyFor(const FleetSettings& settings);

private:
    QString m_key;   // of the token kept for this run
    QString m_token;
    bool m_memoryOnly = false;
};

// "No keychain answers: ventdesk keeps the token in memory for this run only."
QString MemoryOnlyTokenText();
