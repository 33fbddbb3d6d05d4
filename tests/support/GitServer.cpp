/*
 * Runs a private lighttpd on the loopback address that serves one bare git repository through
 * git's HTTP backend, behind a user name and token, over plain HTTP or over TLS with a certificate
 * authority made on the spot. The first start() prepares the folder, certificates and repository,
 * then writes the configuration and launches the server until a port answers. stop() ends only the
 * process: folder and port stay, so a later start() serves the same repository at the same URL.
 * Direct commits and reads bypass the server and run git on the bare repository, which must have
 * been prepared by then. Helpers that return a string report an error, with empty meaning success,
 * and failures of start() are kept in m_problem.
 */
#include "GitServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace {

constexpr int StartTimeoutMs = 5000; // lighttpd answers within milliseconds; a loaded machine may take longer
constexpr char Repository[] = "fleet.git";

// Listening on port 0 lets the system choose a free port. Returns 0 when even that fails.
quint16 freeLoopbackPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort(); // closed again at return: lighttpd takes it next
}

// True only if the file took every byte. The file is closed on return, so a program started next
// reads the complete text.
bool writeText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

} // namespace

GitServer::GitServer(Transport transport) : m_transport(transport)
{
    // Error output is merged into standard output, so the single readAll() in start() picks up
    // both for the failure message.
    m_server.setProcessChannelMode(QProcess::MergedChannels);
}

GitServer::~GitServer() { stop(); }

// Meaningful only once start() has chosen a port. The host is the numeric address, which the
// server certificate lists among its names.
QString GitServer::url() const
{
    return QStringLiteral("%1://127.0.0.1:%2/git/%3")
        .arg(m_transport == Transport::Https ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(m_port)
        .arg(QLatin1String(Repository));
}

// Only the folder part changes: /git/fleet.git becomes /moved/fleet.git. The redirect written by
// writeConfig() sends that back to /git/fleet.git on the host name localhost, so a client meets a
// change of host on the way.
QString GitServer::movedUrl() const { return QString(url()).replace(QStringLiteral("/git/"), QStringLiteral("/moved/")); }

// The file exists only after an HTTPS server was prepared. A client has to be given it to accept
// the server's certificate.
QString GitServer::caFile() const { return m_folder.filePath(QStringLiteral("ca.pem")); }
QString GitServer::barePath() const { return m_folder.filePath(QStringLiteral("repos/") + QLatin1String(Repository)); }

// A log that cannot be opened gives the same empty result as a log without entries.
QByteArray GitServer::accessLog() const
{
    QFile file(m_folder.filePath(QStringLiteral("access.log")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray GitServer::errorLog() const
{
    QFile file(m_folder.filePath(QStringLiteral("error.log")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs a program in the server's folder, so relative names such as ca.key land there. Returns an
// empty string on success, otherwise the command line with its error output. The output parameter
// is left alone on failure.
QString GitServer::run(const QString& program, const QStringList& arguments, const QByteArray& input,
                       QByteArray* output, const QStringList& environment) const
{
    QProcess process;
    process.setWorkingDirectory(m_folder.path());
    // setEnvironment replaces the inherited variables altogether, so the system's own are put in
    // front of the extra ones. Without them the program would lose PATH and the like.
    if (!environment.isEmpty())
        process.setEnvironment(QProcess::systemEnvironment() + environment);
    process.start(program, arguments);
    process.write(input);
    // The end of input has to be signalled: git hash-object --stdin reads until then and would
    // otherwise sit out the whole wait.
    process.closeWriteChannel();
    // A program that could not start or ran too long, one that crashed, and one that returned an
    // error code are three separate cases, and each counts as failure.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) + QStringLiteral(": ")
             + QString::fromLocal8Bit(process.readAllStandardError()) + process.errorString();
    if (output)
        *output = process.readAllStandardOutput();
    return {};
}

// Three steps, each skipped once an earlier one failed: a self-signed authority, a key and signing
// request for the server, then the certificate signed by that authority. The keys are left without
// a passphrase because nobody is there to type one when lighttpd loads them.
bool GitServer::makeCertificates()
{
    // EC keys: made in milliseconds, and spoken by every TLS library the clients use.
    const QStringList key = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    const QString openssl = QStringLiteral(OPENSSL_PROGRAM);
    QString failed = run(openssl, QStringList{"req", "-x509"} + key
                                      + QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-days", "3", "-subj",
                                                    "/CN=Ventrova Fleet Test CA"});
    if (failed.isEmpty())
        failed = run(openssl, QStringList{"req"} + key
                                  + QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1"});
    if (failed.isEmpty() && !writeText(m_folder.filePath(QStringLiteral("server.ext")),
                                       // mbedTLS (libgit2's TLS on Debian) matches DNS names only
                                       "subjectAltName=IP:127.0.0.1,DNS:127.0.0.1,DNS:localhost\n"))
        failed = QStringLiteral("cannot write server.ext");
    if (failed.isEmpty())
        failed = run(openssl, {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                               "-CAcreateserial", "-out", "server.crt", "-days", "3", "-extfile", "server.ext"});
    m_problem = failed;
    return failed.isEmpty();
}

// Must run again whenever m_port changes, because the port is written into both the server
// settings and the redirect.
bool GitServer::writeConfig()
{
    const QByteArray folder = m_folder.path().toUtf8();
    QByteArray config = "server.modules = (\"mod_auth\", \"mod_authn_file\", \"mod_alias\", \"mod_redirect\", \"mod_setenv\", "
                        "\"mod_cgi\", \"mod_accesslog\"";
    // The TLS module is loaded only when it is used, so the plain server also runs where lighttpd
    // comes without it.
    if (m_transport == Transport::Https)
        config += ", \"mod_openssl\"";
    config += ")\n"
              "server.document-root = \"" + folder + "/www\"\n"
              "server.bind = \"127.0.0.1\"\n"
              "server.port = " + QByteArray::number(m_port) + "\n"
              "server.errorlog = \"" + folder + "/error.log\"\n"
              // libgit2 builds a push's pack after it asked for the refs on the same connection:
              // a large first push outlasts lighttpd's default idle time of 5 s.
              "server.max-keep-alive-idle = 120\n"
              "accesslog.filename = \"" + folder + "/access.log\"\n";
    if (m_transport == Transport::Https)
        config += "ssl.engine = \"enable\"\n"
                  "ssl.pemfile = \"" + folder + "/server.crt\"\n"
                  "ssl.privkey = \"" + folder + "/server.key\"\n";
    // /moved/... sends a client on to the same repository under another host name.
    config += "url.redirect = (\"^/moved/(.*)$\" => \"" + QByteArray(m_transport == Transport::Https ? "https" : "http")
              + "://localhost:" + QByteArray::number(m_port) + "/git/$1\")\n";
    // The alias puts the backend program in place of /git/, and the rest of the path is handed to
    // it: /git/fleet.git/info/refs asks it for /fleet.git/info/refs, which it looks up below the
    // repos folder. The empty cgi.assign runs the program itself, without an interpreter. The
    // login rule sits inside the /git/ condition, so the redirect under /moved/ answers without
    // one.
    config += "alias.url = (\"/git/\" => \"" GIT_HTTP_BACKEND_PROGRAM "/\")\n"
              "$HTTP[\"url\"] =~ \"^/git/\" {\n"
              "  cgi.assign = (\"\" => \"\")\n"
              "  setenv.add-environment = (\"GIT_PROJECT_ROOT\" => \"" + folder + "/repos\", \"GIT_HTTP_EXPORT_ALL\" => \"1\")\n"
              "  auth.backend = \"plain\"\n"
              "  auth.backend.plain.userfile = \"" + folder + "/users\"\n"
              "  auth.require = (\"\" => (\"method\" => \"basic\", \"realm\" => \"fleet\", \"require\" => \"valid-user\"))\n"
              "}\n";
    // The plain backend expects one name:password pair per line, here the user and the token.
    return writeText(m_folder.filePath(QStringLiteral("lighttpd.conf")), config)
        && writeText(m_folder.filePath(QStringLiteral("users")), (user() + QLatin1Char(':') + token() + QLatin1Char('\n')).toUtf8());
}

// Runs until it has succeeded once; after a failure the next start() tries again from the top. The
// www folder stays empty and only serves as the document root lighttpd asks for.
bool GitServer::prepare()
{
    if (!m_folder.isValid() || !QDir(m_folder.path()).mkpath(QStringLiteral("www")) || !QDir(m_folder.path()).mkpath(QStringLiteral("repos"))) {
        m_problem = QStringLiteral("cannot make the server's folder");
        return false;
    }
    if (m_transport == Transport::Https && !makeCertificates())
        return false;
    const QString git = QStringLiteral(GIT_PROGRAM);
    const QString bare = barePath();
    // The branch name is fixed because commitFilesDirectly() and fileAtTip() name main, whatever
    // the machine's git settings say. The deny settings make the server refuse forced pushes and
    // deleted branches, so a client that is behind must first take in the newer commits. Pushing
    // over HTTP is switched on explicitly by the last step.
    for (const QStringList& step : {QStringList{"init", "-q", "--bare", "--initial-branch=main", bare},
                                    QStringList{"-C", bare, "config", "receive.denyNonFastForwards", "true"},
                                    QStringList{"-C", bare, "config", "receive.denyDeletes", "true"},
                                    QStringList{"-C", bare, "config", "http.receivepack", "true"}}) {
        m_problem = run(git, step);
        if (!m_problem.isEmpty())
            return false;
    }
    return true;
}

// An accepted TCP connection counts as an answer; no request is sent, so a fault in the TLS or
// repository setup does not show here.
bool GitServer::waitUntilAnswering()
{
    const QDeadlineTimer deadline(StartTimeoutMs);
    while (!deadline.hasExpired() && m_server.state() == QProcess::Running) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, m_port);
        if (probe.waitForConnected(200))
            return true;
        // A refused connection returns at once, so without this pause the loop would spin until
        // the server listens.
        QThread::msleep(10);
    }
    return false;
}

bool GitServer::start()
{
    if (isRunning())
        return true;
    // m_prepared remembers success only, so a restart keeps the repository with its commits and
    // the certificates the clients already know.
    if (!m_prepared && !(m_prepared = prepare()))
        return false;
    // A port found free may be taken again before lighttpd binds it: then try another.
    const bool portChosen = m_port != 0;
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (!portChosen)
            m_port = freeLoopbackPort();
        if (!writeConfig()) {
            m_problem = QStringLiteral("cannot write the server's configuration");
            return false;
        }
        // -D keeps lighttpd in the foreground. Otherwise it would detach, and m_server could
        // neither watch nor end it.
        m_server.start(QStringLiteral(LIGHTTPD_PROGRAM), {"-D", "-f", m_folder.filePath(QStringLiteral("lighttpd.conf"))});
        if (m_server.waitForStarted() && waitUntilAnswering())
            return true;
        // The process has to be gone before the next round, since a QProcess that is still running
        // refuses another start.
        stop();
        QFile log(m_folder.filePath(QStringLiteral("error.log")));
        // The last two texts are filled in by one call, so a percent sign with a digit in the
        // server's output is not taken for a placeholder.
        m_problem = QStringLiteral("lighttpd did not answer on port %1: %2%3")
                        .arg(m_port)
                        .arg(QString::fromLocal8Bit(m_server.readAll()),
                             log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString());
        if (portChosen)
            return false; // a restart keeps its port: the clients know it
    }
    // Five freshly picked ports have failed; m_problem describes the last attempt.
    return false;
}

// Asks lighttpd to end and waits up to five seconds before killing it. Does nothing when it is not
// running, so start() and the destructor may call it at any time.
void GitServer::stop()
{
    if (m_server.state() == QProcess::NotRunning)
        return;
    m_server.terminate();
    if (!m_server.waitForFinished(5000)) {
        m_server.kill();
        m_server.waitForFinished(1000);
    }
}

// Puts a commit on main as if someone else had pushed it. A bare repository has no working files,
// so the commit is built from git's low-level steps: blobs, an index, a tree, the commit, then the
// branch. Files at the tip that are not named in the map stay as they are.
QString GitServer::commitFilesDirectly(const QMap<QString, QByteArray>& files)
{
    const QString git = QStringLiteral(GIT_PROGRAM);
    const QString bare = barePath();
    // The index is a file of its own outside the repository. The names and addresses are given
    // here because commit-tree would otherwise depend on the git identity set up on the machine.
    const QStringList index = {QStringLiteral("GIT_INDEX_FILE=") + m_folder.filePath(QStringLiteral("rewrite.index")),
                               QStringLiteral("GIT_AUTHOR_NAME=admin"), QStringLiteral("GIT_AUTHOR_EMAIL=admin@example.invalid"),
                               QStringLiteral("GIT_COMMITTER_NAME=admin"), QStringLiteral("GIT_COMMITTER_EMAIL=admin@example.invalid")};
    QByteArray tree, commit, tip;
    // An empty repository has no main yet: the commit is its first.
    const bool hasTip = run(git, {"-C", bare, "rev-parse", "--verify", "-q", "main"}, {}, &tip).isEmpty();
    tip = tip.trimmed();
    // An index left by an earlier call would carry its entries into the new tree. This matters
    // when there is no tip, as no read-tree then replaces them.
    QFile::remove(m_folder.filePath(QStringLiteral("rewrite.index")));
    QString failed = hasTip ? run(git, {"-C", bare, "read-tree", QString::fromLatin1(tip)}, {}, nullptr, index) : QString();
    for (auto file = files.begin(); failed.isEmpty() && file != files.end(); ++file) {
        QByteArray blob;
        failed = run(git, {"-C", bare, "hash-object", "-w", "--stdin"}, file.value(), &blob);
        if (failed.isEmpty())
            failed = run(git, {"-C", bare, "update-index", "--add", "--cacheinfo",
                               QStringLiteral("100644,%1,%2").arg(QString::fromLatin1(blob.trimmed()), file.key())},
                         {}, nullptr, index);
    }
    if (failed.isEmpty())
        failed = run(git, {"-C", bare, "write-tree"}, {}, &tree, index);
    // With the old tip as parent the new commit extends main, and clients can fast-forward to it.
    // Without a tip it becomes a root commit.
    QStringList commitArguments{"-C", bare, "commit-tree", QString::fromLatin1(tree.trimmed()), "-m", "changed on the server"};
    if (hasTip)
        commitArguments << "-p" << QString::fromLatin1(tip);
    if (failed.isEmpty())
        failed = run(git, commitArguments, {}, &commit, index);
    // The branch moves last, so a failure in an earlier step leaves main where it was, with at
    // most some unreferenced objects in the repository.
    if (failed.isEmpty())
        failed = run(git, {"-C", bare, "update-ref", "refs/heads/main", QString::fromLatin1(commit.trimmed())});
    return failed;
}

// Reads the committed content from the repository, not through the server. A missing file or
// branch gives an empty array, the same as an empty file, because the error text is dropped.
QByteArray GitServer::fileAtTip(const QString& path) const
{
    QByteArray bytes;
    run(QStringLiteral(GIT_PROGRAM), {"-C", barePath(), "show", QStringLiteral("main:") + path}, {}, &bytes);
    return bytes;
}
