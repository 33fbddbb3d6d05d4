// Laptops syncing their journals through a real Git server on the loopback (lighttpd, git
// http-backend, TLS, basic authentication), and everything a server or a setting can do
// wrong: offline, a journal rewritten on the server, a wrong token, an untrusted
// certificate, plain http to another host, and a push that lost a race.
#include "FleetJournalFixture.h"
#include "FleetLink.h"
#include "FleetSync.h"
#include "GitServer.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// One laptop: its own journal and its fleet folder.
struct Laptop {
    explicit Laptop(const QString& engineer, int startMinute) : chain(engineer, startMinute) {}
    QTemporaryDir folder;
    TestChain chain;
    QString journal() const { return folder.filePath(QStringLiteral("journal.jsonl")); }
    QString fleet() const { return folder.filePath(QStringLiteral("fleet")); }
    FleetSyncRequest request(const GitServer& server) const
    {
        FleetSyncRequest request;
        request.url = server.url();
        request.user = GitServer::user();
        request.token = GitServer::token();
        request.caFile = server.caFile();
        request.fleetFolder = fleet();
        request.ownJournals = {journal()};
        return request;
    }
    FleetSyncReport sync(const GitServer& server)
    {
        chain.writeTo(journal());
        return RunFleetSync(request(server));
    }
    QByteArray copyOf(const TestChain& other) const { return readBytes(fleet() + QLatin1Char('/') + JournalFileName(other.id())); }
    QString clone() const { return fleet() + QStringLiteral("/repo.git"); }
    FleetStore store() const { return FleetRepo(clone()).store(); }
    // A day of notes, some 1 KiB each that compresses little, as the 200 values of an arrival.
    void day(int number, int notes)
    {
        for (int n = 0; n < notes; ++n) {
            QByteArray text;
            for (int part = 0; part < 16; ++part)
                text += QCryptographicHash::hash(chain.bytes() + QByteArray::number(number * 100 + n * 16 + part),
                                                 QCryptographicHash::Sha256)
                            .toHex();
            chain.note(QString::fromLatin1(text));
        }
    }
};

QString storeText(const FleetStore& store)
{
    return QStringLiteral("%1 packs of %2 bytes, %3 loose objects of %4 bytes")
        .arg(store.packs)
        .arg(store.packBytes)
        .arg(store.looseObjects)
        .arg(store.looseBytes);
}

// Every journal at the tip of the clone reads from it and verifies.
QString unreadableJournals(const QString& clone)
{
    FleetRepo repo(clone);
    if (QString problem = repo.open(); !problem.isEmpty())
        return problem;
    QStringList unreadable;
    const QMap<QString, QByteArray> blobs = repo.journalBlobs();
    for (auto blob = blobs.begin(); blob != blobs.end(); ++blob) {
        QByteArray bytes;
        if (!repo.readBlob(blob.value(), qint64(1) << 30, &bytes) || !CheckArrivedJournal(JournalIdOfFile(blob.key()), bytes, {}).usable)
            unreadable << blob.key();
    }
    return blobs.isEmpty() ? QStringLiteral("no journals") : unreadable.join(QLatin1Char(' '));
}

// `from` copied to `to`, every file and folder in it.
bool copyFolder(const QString& from, const QString& to)
{
    for (QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        const QString target = to + path.mid(from.size());
        if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(path, target))
            return false;
    }
    return true;
}

QString described(const FleetSyncReport& report) { return report.summary().join(QLatin1Char('\n')); }

// Every file of a folder that holds `secret`.
QStringList filesHolding(const QString& folder, const QByteArray& secret)
{
    QStringList found;
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
        if (readBytes(it.next()).contains(secret))
            found << it.filePath();
    return found;
}

} // namespace

class FleetSyncTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qunsetenv("DBUS_SESSION_BUS_ADDRESS"); } // no keychain of the machine's user is touched

    void init()
    {
        server = std::make_unique<GitServer>();
        QVERIFY2(server->start(), qPrintable(server->problem()));
    }
    void cleanup() { server.reset(); }

    void twoLaptops_seeEachOthersJournals()
    {
        Laptop first(QStringLiteral("J. Smit"), 0), second(QStringLiteral("P. de Vries"), 100);
        first.chain.visit(QStringLiteral("School hall")).note(QStringLiteral("filters changed"));
        second.chain.visit(QStringLiteral("School hall"));

        FleetSyncReport report = first.sync(*server);
        QVERIFY2(report.reached && report.problem.isEmpty(), qPrintable(described(report)));
        QCOMPARE(report.sent, 3);
        QCOMPARE(server->fileAtTip(JournalFileName(first.chain.id())), first.chain.bytes());

        report = second.sync(*server);
        QVERIFY2(report.problem.isEmpty(), qPrintable(described(report)));
        QCOMPARE(report.received, 3);
        QCOMPARE(second.copyOf(first.chain), first.chain.bytes());
        QCOMPARE(report.journals, 2);
        QCOMPARE(report.visits, 2);

        first.chain.note(QStringLiteral("second note"));
        report = first.sync(*server);
        QCOMPARE(report.received, 2);
        QCOMPARE(report.sent, 1);
        QCOMPARE(first.copyOf(second.chain), second.chain.bytes());
        report = second.sync(*server);
        QCOMPARE(report.received, 1);
        QCOMPARE(second.copyOf(first.chain), first.chain.bytes());
        QVERIFY2(filesHolding(first.folder.path(), GitServer::token().toUtf8()).isEmpty(), "the token was written");
    }

    void offline_keepsWorkingAndSendsEverythingAtTheNextSync()
    {
        Laptop laptop(QStringLiteral("J. Smit"), 0);
        laptop.chain.visit(QStringLiteral("Pool"));
        QVERIFY(laptop.sync(*server).problem.isEmpty());

        server->stop();
        laptop.chain.note(QStringLiteral("one")).note(QStringLiteral("two")).note(QStringLiteral("three"));
        FleetSyncReport report = laptop.sync(*server);
        QVERIFY(!report.reached);
        QVERIFY2(report.problem.startsWith(QLatin1String("Cannot fetch from the fleet server 127.0.0.1")), qPrintable(report.problem));
        QCOMPARE(report.toSend, 3);

        QVERIFY(server->start());
        report = laptop.sync(*server);
        QVERIFY2(report.problem.isEmpty(), qPrintable(described(report)));
        QCOMPARE(report.sent, 3);
        QCOMPARE(report.toSend, 0);
        QCOMPARE(server->fileAtTip(JournalFileName(laptop.chain.id())), laptop.chain.bytes());
    }

    void journalChangedOnTheServer_isNamedAndTheCopySeenIsKept_data()
    {
        QTest::addColumn<int>("line"); // the line changed (0: a line cut off the end)
        QTest::newRow("second line edited") << 2;
        QTest::newRow("last line edited") << 3;
        QTest::newRow("last line removed") << 0;
    }
    void journalChangedOnTheServer_isNamedAndTheCopySeenIsKept()
    {
        QFETCH(int, line);
        Laptop first(QStringLiteral("J. Smit"), 0), second(QStringLiteral("P. de Vries"), 100);
        first.chain.visit(QStringLiteral("School hall")).note(QStringLiteral("3 settings changed"));
        QVERIFY(first.sync(*server).problem.isEmpty());
        QVERIFY(second.sync(*server).problem.isEmpty());

        QList<QByteArray> lines = first.chain.bytes().split('\n');
        lines.removeLast();
        if (line == 0)
            lines.removeLast();
        else
            lines[line - 1].replace("\"seq\":", "\"seq\": ");
        const QByteArray rewritten = lines.join('\n') + '\n';
        QCOMPARE(server->commitFilesDirectly({{JournalFileName(first.chain.id()), rewritten}}), QString());

        const QString named = QStringLiteral("The journal of J. Smit was changed on the server at line %1; ventdesk keeps the copy it had")
                                  .arg(line == 0 ? 3 : line);
        FleetSyncReport report = second.sync(*server);
        QCOMPARE(report.changed, QStringList{named});
        QCOMPARE(second.copyOf(first.chain), first.chain.bytes());
        QCOMPARE(report.visits, 1);
        // Named again at every sync while the server keeps it so, and never taken.
        report = second.sync(*server);
        QCOMPARE(report.changed, QStringList{named});
        QCOMPARE(second.copyOf(first.chain), first.chain.bytes());
    }

    // Journals that arrive together are checked side by side: each keeps its own outcome.
    void manyJournalsAtOnce_eachIsTakenOrNamedOnItsOwn()
    {
        std::vector<TestChain> chains;
        QMap<QString, QByteArray> files;
        for (int j = 0; j < 9; ++j) {
            chains.emplace_back(QStringLiteral("Engineer %1").arg(j), 100 * j);
            chains.back().visit(QStringLiteral("Unit %1").arg(j)).note(QStringLiteral("first"));
            files.insert(JournalFileName(chains.back().id()), chains.back().bytes());
        }
        QCOMPARE(server->commitFilesDirectly(files), QString());
        Laptop reader(QStringLiteral("Reader"), 5000);
        FleetSyncReport report = reader.sync(*server);
        QVERIFY2(report.problem.isEmpty() && report.changed.isEmpty(), qPrintable(described(report)));
        QCOMPARE(report.received, 9 * 3);

        // The fifth is rewritten on the server; the others grow by one line each.
        const QByteArray seenFifth = chains[4].bytes();
        for (int j = 0; j < 9; ++j) {
            chains[size_t(j)].note(QStringLiteral("second"));
            QByteArray bytes = chains[size_t(j)].bytes();
            if (j == 4)
                bytes.replace("\"first\"", "\"fir5t\"");
            files.insert(JournalFileName(chains[size_t(j)].id()), bytes);
        }
        QCOMPARE(server->commitFilesDirectly(files), QString());
        report = reader.sync(*server);
        QCOMPARE(report.changed, QStringList{JournalChangedText(QStringLiteral("Engineer 4"), chains[4].id(), 3)});
        QCOMPARE(report.received, 8);
        QCOMPARE(report.visits, 9);
        for (int j = 0; j < 9; ++j)
            QCOMPARE(reader.copyOf(chains[size_t(j)]), j == 4 ? seenFifth : chains[size_t(j)].bytes());
    }

    // Two ventdesk of one user: while one syncs, the other's sync tries nothing and says so.
    void secondInstance_waitsForTheFirstsSync()
    {
        Laptop laptop(QStringLiteral("J. Smit"), 0);
        laptop.chain.visit(QStringLiteral("Pool"));
        QDir().mkpath(laptop.fleet());
        QLockFile other(laptop.fleet() + QStringLiteral("/sync.lock"));
        QVERIFY(other.tryLock(0));
        FleetSyncReport report = laptop.sync(*server);
        QVERIFY(report.skipped && !report.reached);
        QCOMPARE(report.problem, QStringLiteral("Another ventdesk is syncing the fleet just now."));
        QVERIFY(!server->accessLog().contains("/git/"));
        other.unlock();
        report = laptop.sync(*server);
        QVERIFY(!report.skipped && report.problem.isEmpty());
        QCOMPARE(report.sent, 2);
    }

    // A crash while new lines were added to a copy leaves a line cut short: the next sync
    // mends it, and names nothing.
    void copyCutShortByACrash_isMendedAtTheNextSync()
    {
        Laptop first(QStringLiteral("J. Smit"), 0), second(QStringLiteral("P. de Vries"), 100);
        first.chain.visit(QStringLiteral("Pool"));
        QVERIFY(first.sync(*server).problem.isEmpty());
        QVERIFY(second.sync(*server).problem.isEmpty());
        QFile copy(second.fleet() + QLatin1Char('/') + JournalFileName(first.chain.id()));
        QVERIFY(copy.open(QIODevice::Append));
        copy.write("{\"seq\":3,\"time\":\"2026");
        copy.close();
        first.chain.note(QStringLiteral("later"));
        QVERIFY(first.sync(*server).problem.isEmpty());
        const FleetSyncReport report = second.sync(*server);
        QVERIFY2(report.problem.isEmpty() && report.changed.isEmpty(), qPrintable(described(report)));
        QCOMPARE(report.received, 1);
        QCOMPARE(second.copyOf(first.chain), first.chain.bytes());
    }

    // The laptop that wrote a journal puts back what the server changed of it.
    void ownJournalChangedOnTheServer_isNamedAndSentAgain()
    {
        Laptop laptop(QStringLiteral("J. Smit"), 0);
        laptop.chain.visit(QStringLiteral("Pool"));
        QVERIFY(laptop.sync(*server).problem.isEmpty());
        QCOMPARE(server->commitFilesDirectly({{JournalFileName(laptop.chain.id()), laptop.chain.bytes().first(10)}}), QString());
        const FleetSyncReport report = laptop.sync(*server);
        QVERIFY2(report.problem.isEmpty(), qPrintable(report.problem));
        QCOMPARE(report.changed.size(), 1);
        QVERIFY(report.changed.first().startsWith(QLatin1String("The journal of J. Smit was changed on the server at line 1")));
        QCOMPARE(server->fileAtTip(JournalFileName(laptop.chain.id())), laptop.chain.bytes());
    }

    // Only the lines after those the server has are checked again: a broken one still stops what goes out.
    void ownJournalBrokenAfterWhatWasSent_goesOutAsFarAsItVerifies()
    {
        Laptop laptop(QStringLiteral("J. Smit"), 0);
        laptop.chain.visit(QStringLiteral("Pool"));
        QVERIFY(laptop.sync(*server).problem.isEmpty());
        laptop.chain.note(QStringLiteral("checked")).note(QStringLiteral("planted"));
        QList<QByteArray> lines = laptop.chain.bytes().split('\n');
        lines.removeLast();
        lines[3].replace("planted", "plantet");
        QFile journal(laptop.journal());
        QVERIFY(journal.open(QIODevice::WriteOnly | QIODevice::Truncate));
        journal.write(lines.join('\n') + '\n');
        journal.close();
        const FleetSyncReport report = RunFleetSync(laptop.request(*server));
        QVERIFY2(report.problem.isEmpty(), qPrintable(described(report)));
        QCOMPARE(report.sent, 1);
        QCOMPARE(server->fileAtTip(JournalFileName(laptop.chain.id())), lines.first(3).join('\n') + '\n');
    }

    // A laptop only appends to its own journal: one cut back or edited in lines the server has
    // is named as changed on the laptop, and the server keeps the longer copy for the others.
    void ownJournalChangedOnThisLaptop_isNamedAndNotSent_data()
    {
        QTest::addColumn<bool>("cut"); // else a line's text edited, which breaks the chain there
        QTest::addColumn<int>("line");
        QTest::newRow("cut back to two lines") << true << 3;
        QTest::newRow("third line edited") << false << 3;
    }
    void ownJournalChangedOnThisLaptop_isNamedAndNotSent()
    {
        QFETCH(bool, cut);
        QFETCH(int, line);
        Laptop laptop(QStringLiteral("J. Smit"), 0), other(QStringLiteral("P. de Vries"), 100);
        laptop.chain.visit(QStringLiteral("Pool")).note(QStringLiteral("filters")).note(QStringLiteral("belts"));
        QVERIFY(laptop.sync(*server).problem.isEmpty());
        const QByteArray sent = laptop.chain.bytes();
        QList<QByteArray> lines = sent.split('\n');
        lines.removeLast();
        if (cut)
            lines = lines.first(line - 1);
        else
            lines[line - 1].replace("filters", "filterz");
        QFile journal(laptop.journal());
        QVERIFY(journal.open(QIODevice::WriteOnly | QIODevice::Truncate));
        journal.write(lines.join('\n') + '\n');
        journal.close();
        for (int run = 1; run <= 2; ++run) { // and again: nothing the first sync kept makes it go out later
            const FleetSyncReport report = RunFleetSync(laptop.request(*server));
            QVERIFY2(report.reached && report.problem.isEmpty(), qPrintable(described(report)));
            QCOMPARE(report.changed, QStringList{OwnJournalChangedText(QStringLiteral("J. Smit"), laptop.chain.id(), line)});
            QCOMPARE(report.sent, 0);
            QCOMPARE(report.toSend, 0);
            QCOMPARE(server->fileAtTip(JournalFileName(laptop.chain.id())), sent);
            QCOMPARE(laptop.copyOf(laptop.chain), sent);
        }
        const FleetSyncReport report = other.sync(*server);
        QVERIFY2(report.changed.isEmpty(), qPrintable(described(report)));
        QCOMPARE(other.copyOf(laptop.chain), sent);
    }

    // Each fetch that brings lines adds a pack, completed with a whole copy of every journal it
    // changed, and each push leaves a whole version of the own journal loose: packed again, the
    // clone keeps few packs and stays near the size of a fresh one, and keeps working.
    void manySyncs_keepTheCloneSmall()
    {
        Laptop writer(QStringLiteral("J. Smit"), 0), reader(QStringLiteral("P. de Vries"), 100);
        writer.chain.visit(QStringLiteral("Pool"));
        reader.chain.visit(QStringLiteral("Hall"));
        QVERIFY(writer.sync(*server).problem.isEmpty());
        QVERIFY(reader.sync(*server).problem.isEmpty());
        for (int day = 1; day <= 20; ++day) {
            writer.day(day, 3);
            reader.day(day, 1);
            QVERIFY(writer.sync(*server).problem.isEmpty());
            const FleetSyncReport report = reader.sync(*server);
            QVERIFY2(report.problem.isEmpty() && report.changed.isEmpty(), qPrintable(described(report)));
            QCOMPARE(report.received, 3);
            QCOMPARE(report.sent, 1);
            QVERIFY2(reader.store().packs <= 16, qPrintable(QStringLiteral("day %1: %2").arg(day).arg(storeText(reader.store()))));
        }
        Laptop fresh(QStringLiteral("A. Nieuw"), 200);
        QVERIFY(fresh.sync(*server).problem.isEmpty());
        const FleetStore kept = reader.store(), clean = fresh.store();
        // Never packed, 21 packs of some 7.5 times a fresh clone's size.
        QVERIFY2(kept.bytes() <= 4 * clean.bytes(),
                 qPrintable(QStringLiteral("%1 against a fresh clone's %2").arg(storeText(kept), storeText(clean))));
        QCOMPARE(unreadableJournals(reader.clone()), QString());
        QCOMPARE(writer.sync(*server).received, 1);
        QCOMPARE(writer.copyOf(reader.chain), reader.chain.bytes());
        QCOMPARE(reader.copyOf(writer.chain), writer.chain.bytes());
    }

    // A repack cut short after the new pack was written leaves it beside every old object:
    // the clone reads, syncs and sends as before, and the next repack takes the old ones away.
    void repackCutShort_leavesAWorkingClone()
    {
        Laptop writer(QStringLiteral("J. Smit"), 0), reader(QStringLiteral("P. de Vries"), 100);
        writer.chain.visit(QStringLiteral("Pool"));
        reader.chain.visit(QStringLiteral("Hall"));
        for (int day = 1; day <= 2; ++day) {
            writer.day(day, 1);
            QVERIFY(writer.sync(*server).problem.isEmpty());
            QVERIFY(reader.sync(*server).problem.isEmpty());
        }
        QTemporaryDir aside;
        const QString before = aside.filePath(QStringLiteral("repo.git"));
        QVERIFY(copyFolder(reader.clone(), before));
        {
            FleetRepo repo(reader.clone());
            QCOMPARE(repo.open(), QString());
            QCOMPARE(repo.repack(), QString());
        }
        QCOMPARE(reader.store().packs, 1);
        QCOMPARE(reader.store().looseObjects, 0);
        const QDir packs(reader.clone() + QStringLiteral("/objects/pack"));
        for (const QString& name : packs.entryList(QDir::Files))
            QVERIFY(QFile::copy(packs.filePath(name), before + QStringLiteral("/objects/pack/") + name));
        QVERIFY(QDir(reader.clone()).removeRecursively());
        QVERIFY(QDir().rename(before, reader.clone()));
        QVERIFY2(reader.store().packs > 1 && reader.store().looseObjects > 0, qPrintable(storeText(reader.store())));

        QCOMPARE(unreadableJournals(reader.clone()), QString());
        writer.day(3, 1);
        reader.day(3, 1);
        QVERIFY(writer.sync(*server).problem.isEmpty());
        const FleetSyncReport report = reader.sync(*server);
        QVERIFY2(report.problem.isEmpty() && report.changed.isEmpty(), qPrintable(described(report)));
        QCOMPARE(report.received, 1);
        QCOMPARE(report.sent, 1);
        FleetRepo repo(reader.clone());
        QCOMPARE(repo.open(), QString());
        QCOMPARE(repo.repack(), QString());
        QCOMPARE(reader.store().packs, 1);
        QCOMPARE(reader.store().looseObjects, 0);
        QCOMPARE(unreadableJournals(reader.clone()), QString());
        QCOMPARE(writer.sync(*server).received, 1);
    }

    void refused_data()
    {
        QTest::addColumn<QString>("url");       // empty: the server's
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("withCaFile");
        QTest::addColumn<QStringList>("problemHas");
        QTest::addColumn<bool>("anyRequest");   // did the server see one
        QTest::newRow("wrong token") << QString() << "wrong-token" << true
                                     << QStringList{"refused user \"engineer\" with this token", "401"} << true;
        QTest::newRow("untrusted certificate")
            << QString() << GitServer::token() << false
            << QStringList{"certificate of the fleet server 127.0.0.1, \"127.0.0.1\" (issued by \"Ventrova Fleet Test CA\"), is not trusted: it is not signed by an authority", "Nothing was sent"}
            << false;
        QTest::newRow("http to another host") << "http://192.0.2.7/git/fleet.git" << GitServer::token() << true
                                              << QStringList{"plain http:// to 192.0.2.7"} << false;
        QTest::newRow("sent on to another host") << "moved" << GitServer::token() << true
                                                 << QStringList{"Cannot fetch from the fleet server 127.0.0.1"} << false;
    }
    void refused()
    {
        QFETCH(QString, url);
        QFETCH(QString, token);
        QFETCH(bool, withCaFile);
        QFETCH(QStringList, problemHas);
        QFETCH(bool, anyRequest);
        Laptop laptop(QStringLiteral("J. Smit"), 0);
        laptop.chain.visit(QStringLiteral("Pool"));
        laptop.chain.writeTo(laptop.journal());
        FleetSyncRequest request = laptop.request(*server);
        if (url == QLatin1String("moved"))
            request.url = server->movedUrl();
        else if (!url.isEmpty())
            request.url = url;
        request.token = token;
        if (!withCaFile)
            request.caFile.clear();
        const FleetSyncReport report = RunFleetSync(request);
        QVERIFY(!report.reached);
        for (const QString& part : problemHas)
            QVERIFY2(report.problem.contains(part), qPrintable(report.problem));
        QVERIFY2(!described(report).contains(token), qPrintable(described(report)));
        QCOMPARE(report.toSend, 2);
        QCOMPARE(server->accessLog().contains("/git/"), anyRequest); // the moved one asked at /moved/ alone
        QVERIFY(server->fileAtTip(JournalFileName(laptop.chain.id())).isEmpty());
    }

    // Two laptops fetched the same tip; the one that pushes second is refused, fetches,
    // and sends its lines on top.
    void pushThatLostARace_isReplayed()
    {
        Laptop first(QStringLiteral("J. Smit"), 0), second(QStringLiteral("P. de Vries"), 100);
        first.chain.visit(QStringLiteral("A"));
        second.chain.visit(QStringLiteral("B"));
        QVERIFY(first.sync(*server).problem.isEmpty());
        QVERIFY(second.sync(*server).problem.isEmpty());

        const FleetRemote remote{CheckFleetUrl(server->url()), GitServer::user(), GitServer::token(), server->caFile()};
        FleetRepo late(second.fleet() + QStringLiteral("/repo.git"));
        QCOMPARE(late.open(), QString());
        second.chain.note(QStringLiteral("late"));
        bool made = false;
        QCOMPARE(late.commit({{JournalFileName(second.chain.id()), second.chain.bytes()}}, QStringLiteral("late"), &made), QString());
        QVERIFY(made);
        first.chain.note(QStringLiteral("first"));
        QVERIFY(first.sync(*server).problem.isEmpty());
        bool rejected = false;
        QVERIFY(!late.push(remote, &rejected).isEmpty());
        QVERIFY(rejected);

        const FleetSyncReport report = second.sync(*server);
        QVERIFY2(report.problem.isEmpty(), qPrintable(described(report)));
        QCOMPARE(server->fileAtTip(JournalFileName(second.chain.id())), second.chain.bytes());
        QCOMPARE(server->fileAtTip(JournalFileName(first.chain.id())), first.chain.bytes());
        QCOMPARE(second.copyOf(first.chain), first.chain.bytes());
    }

    // A bare repository on a share, and plain http to this machine: no TLS, no secret at risk.
    void pathAndLoopbackHttp_work()
    {
        QTemporaryDir share;
        QCOMPARE(QProcess::execute(QStringLiteral(GIT_PROGRAM), {"init", "-q", "--bare", share.filePath("fleet.git")}), 0);
        GitServer plain(GitServer::Transport::Http);
        QVERIFY2(plain.start(), qPrintable(plain.problem()));
        for (const QString& url : {share.filePath(QStringLiteral("fleet.git")), plain.url()}) {
            Laptop first(QStringLiteral("J. Smit"), 0), second(QStringLiteral("P. de Vries"), 100);
            first.chain.visit(QStringLiteral("A"));
            FleetSyncRequest request = first.request(plain);
            request.url = url;
            first.chain.writeTo(first.journal());
            FleetSyncReport report = RunFleetSync(request);
            QVERIFY2(report.problem.isEmpty(), qPrintable(url + QLatin1Char(' ') + report.problem));
            request.fleetFolder = second.fleet();
            request.ownJournals = {second.journal()};
            report = RunFleetSync(request);
            QVERIFY2(report.problem.isEmpty(), qPrintable(report.problem));
            QCOMPARE(second.copyOf(first.chain), first.chain.bytes());
        }
    }

    // The thread: the GUI thread gets its report by signal, and requests made meanwhile
    // become one more sync.
    void syncThread_reportsOnTheCallersThread()
    {
        Laptop laptop(QStringLiteral("J. Smit"), 0);
        laptop.chain.visit(QStringLiteral("Pool"));
        laptop.chain.writeTo(laptop.journal());
        FleetSync sync;
        QSignalSpy finished(&sync, &FleetSync::finished);
        sync.sync(laptop.request(*server));
        QVERIFY(sync.isBusy());
        laptop.chain.note(QStringLiteral("while syncing"));
        laptop.chain.writeTo(laptop.journal());
        sync.sync(laptop.request(*server));
        sync.sync(laptop.request(*server));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 20000);
        QVERIFY(!sync.isBusy());
        QCOMPARE(server->fileAtTip(JournalFileName(laptop.chain.id())), laptop.chain.bytes());
    }

    // The windows' side: settings and token given, a sync on its thread whose fetch shows
    // its progress, then how the fleet stands; the token kept in memory where no keychain answers.
    void fleetLink_showsTheFetchAndThenHowTheFleetStands()
    {
        Laptop first(QStringLiteral("J. Smit"), 0), second(QStringLiteral("P. de Vries"), 100);
        first.chain.visit(QStringLiteral("Pool"));
        QVERIFY(first.sync(*server).problem.isEmpty());
        FleetLink link(second.folder.filePath(QStringLiteral("ventdesk.ini")), second.journal(), second.fleet());
        QStringList said;
        connect(&link, &FleetLink::standingChanged, this, [&] { said << link.standing().text; });
        QCOMPARE(link.apply({server->url(), GitServer::user(), server->caFile()}, GitServer::token()), QString());
        QTRY_VERIFY_WITH_TIMEOUT(link.standing().text.startsWith(QLatin1String("Fleet: up to date ")), 20000);
        QVERIFY2(!said.filter(QRegularExpression(QStringLiteral("^Fleet: fetching, \\d+ of \\d+ objects$"))).isEmpty(), qPrintable(said.join('\n')));
        QVERIFY(link.standing().text.endsWith(QLatin1String("(1 laptop, 1 visit)")));
        QTRY_COMPARE(link.tokenNotice(), MemoryOnlyTokenText());
        QCOMPARE(ReadFleetSettings(second.folder.filePath(QStringLiteral("ventdesk.ini"))).url, server->url());
        QVERIFY(filesHolding(second.folder.path(), GitServer::token().toUtf8()).isEmpty());
        QCOMPARE(second.copyOf(first.chain), first.chain.bytes());
    }

    // ventdesk --fleet-sync: the settings from ventdesk.ini, the token from the environment
    // where no keychain answers (as here), what it did on standard output.
    void fleetSyncCommand_data()
    {
        QTest::addColumn<QString>("token"); // in VENTROVA_FLEET_TOKEN
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("printed");
        QTest::newRow("synced") << GitServer::token() << 0 << "fleet: 0 new entries received, 2 sent";
        QTest::newRow("wrong token") << "wrong" << 1 << "refused user \"engineer\" with this token";
        QTest::newRow("no token") << "" << 1 << "fleet: no token: the keychain has none";
    }
    void fleetSyncCommand()
    {
        QFETCH(QString, token);
        QFETCH(int, exitCode);
        QFETCH(QString, printed);
        QTemporaryDir config, data;
        QDir().mkpath(config.filePath(QStringLiteral("ventrova")));
        QDir().mkpath(data.filePath(QStringLiteral("ventrova")));
        QSettings ini(config.filePath(QStringLiteral("ventrova/ventdesk.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Fleet/Url"), server->url());
        ini.setValue(QStringLiteral("Fleet/User"), GitServer::user());
        ini.setValue(QStringLiteral("Fleet/CaFile"), server->caFile());
        ini.sync();
        TestChain chain(QStringLiteral("J. Smit"));
        chain.visit(QStringLiteral("Pool"));
        QVERIFY(chain.writeTo(data.filePath(QStringLiteral("ventrova/journal.jsonl"))));

        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")); // no keychain
        environment.insert(QStringLiteral("VENTROVA_FLEET_TOKEN"), token);
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(VENTDESK_PROGRAM), {QStringLiteral("--fleet-sync")});
        QVERIFY(program.waitForFinished(60000));
        const QString out = QString::fromLocal8Bit(program.readAllStandardOutput() + program.readAllStandardError());
        QVERIFY2(out.contains(printed), qPrintable(out));
        QCOMPARE(program.exitCode(), exitCode);
        QVERIFY2(token.isEmpty() || !out.contains(token), qPrintable(out));
        QCOMPARE(server->fileAtTip(JournalFileName(chain.id())), exitCode == 0 ? chain.bytes() : QByteArray());
        QVERIFY(filesHolding(config.path(), GitServer::token().toUtf8()).isEmpty());
        QVERIFY(filesHolding(data.path(), GitServer::token().toUtf8()).isEmpty());
    }

    void help_namesFleetSync()
    {
        QProcess program;
        program.start(QStringLiteral(VENTDESK_PROGRAM), {QStringLiteral("--help")});
        QVERIFY(program.waitForFinished(30000));
        const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
        QVERIFY2(out.contains(QLatin1String("--fleet-sync")) && out.contains(QLatin1String("ventrova/fleet")), qPrintable(out));
    }

private:
    std::unique_ptr<GitServer> server;
};

QTEST_GUILESS_MAIN(FleetSyncTest)
#include "FleetSyncTest.moc"
