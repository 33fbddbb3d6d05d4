#pragma once
#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A real Git server on the loopback for the fleet's tests and benchmarks: lighttpd on a
// free port of 127.0.0.1, TLS with a certificate made by openssl for this server alone,
// basic authentication of one user and token, and `git http-backend` as CGI over one bare
// repository that refuses non-fast-forward pushes and deletes, as a company's server
// should. It can be stopped and started again on the same port (a laptop gone offline).
// Waits block the calling thread for at most a few seconds; nothing here needs an event loop.
class GitServer {
public:
    enum class Transport { Https, Http };
    explicit GitServer(Transport transport = Transport::Https);
    ~GitServer();
    GitServer(const GitServer&) = delete;
    GitServer& operator=(const GitServer&) = delete;

    // Starts the server (the first time: makes the certificates and the repository).
    // False, with the reason in problem(), when it does not answer.
    bool start();
    void stop();
    bool isRunning() const { return m_server.state() == QProcess::Running; }
    const QString& problem() const { return m_problem; }

    QString url() const;        // https://127.0.0.1:<port>/git/fleet.git
    // The same repository moved: the server answers with a redirect to localhost, another host name.
    QString movedUrl() const;
    QString caFile() const;     // PEM of the CA that signed the server's certificate
    QString barePath() const;   // the bare repository on the disk
    static QString user() { return QStringLiteral("engineer"); }
    static QString token() { return QStringLiteral("fleet-test-token-7Qx"); }
    // What the server logged of each request, one line each, and of its troubles.
    QByteArray accessLog() const;
    QByteArray errorLog() const;

    // Changes the server's history behind every client's back, as an administrator with a
    // shell on the server could: a new commit on main where each path holds its bytes. Empty
    // when done, else git's complaint.
    QString commitFilesDirectly(const QMap<QString, QByteArray>& files);
    // The bytes of `path` at the tip of main (empty when it has none).
    QByteArray fileAtTip(const QString& path) const;

private:
    bool prepare();
    bool makeCertificates();
    bool writeConfig();
    bool waitUntilAnswering();
    QString run(const QString& program, const QStringList& arguments, const QByteArray& input = {},
                QByteArray* output = nullptr, const QStringList& environment = {}) const;

    Transport m_transport;
    QTemporaryDir m_folder;
    quint16 m_port = 0;
    bool m_prepared = false;
    QProcess m_server;
    QString m_problem;
};
