// What the fleet accepts without any server: the URL, and each journal that arrives,
// measured against the copy seen before.
#include "FleetJournalFixture.h"
#include "FleetLink.h"
#include "FleetRepo.h"
#include "FleetUrl.h"

#include <QTemporaryDir>
#include <QTest>

class FleetChecksTest : public QObject {
    Q_OBJECT
private slots:
    void url_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind"); // -1: refused
        QTest::addColumn<QString>("problemHas");
        QTest::newRow("https") << "https://git.example.com/service/fleet.git" << int(FleetUrl::Https) << "";
        QTest::newRow("http to 127.0.0.1") << "http://127.0.0.1:8080/fleet.git" << int(FleetUrl::LoopbackHttp) << "";
        QTest::newRow("http to localhost") << "http://localhost/fleet.git" << int(FleetUrl::LoopbackHttp) << "";
        QTest::newRow("http to ::1") << "http://[::1]/fleet.git" << int(FleetUrl::LoopbackHttp) << "";
        QTest::newRow("path") << "/srv/share/fleet.git" << int(FleetUrl::Path) << "";
        QTest::newRow("file URL") << "file:///srv/share/fleet.git" << int(FleetUrl::Path) << "";
        QTest::newRow("http to another host") << "http://10.1.2.3/fleet.git" << -1 << "plain http:// to 10.1.2.3";
        QTest::newRow("http to a name that ends in localhost") << "http://evil-localhost.example/x" << -1 << "plain http://";
        QTest::newRow("token in the URL") << "https://me:s3cret@git.example.com/fleet.git" << -1 << "must not hold a user name";
        QTest::newRow("ssh") << "ssh://git@git.example.com/fleet.git" << -1 << "not ssh://";
        QTest::newRow("empty") << "  " << -1 << "No fleet server is set";
        QTest::newRow("relative path") << "fleet.git" << -1 << "neither a URL nor a folder";
#ifdef Q_OS_WIN
        // Windows' own forms of a share's folder, as an engineer copies them from Explorer.
        QTest::newRow("drive letter") << "Z:\\shares\\fleet.git" << int(FleetUrl::Path) << "";
        QTest::newRow("UNC share") << "\\\\nas\\service\\fleet.git" << int(FleetUrl::Path) << "";
        QTest::newRow("drive-relative path") << "Z:fleet.git" << -1 << "";
#endif
    }
    void url()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(QString, problemHas);
        const FleetUrl url = CheckFleetUrl(text);
        if (kind < 0) {
            QVERIFY2(url.problem.contains(problemHas), qPrintable(url.problem));
            QVERIFY2(!url.problem.contains(QLatin1String("s3cret")), qPrintable(url.problem));
        } else {
            QVERIFY2(url.usable(), qPrintable(url.problem));
            QCOMPARE(int(url.kind), kind);
        }
    }

    void arrived_data()
    {
        TestChain chain(QStringLiteral("J. Smit"));
        chain.visit(QStringLiteral("School hall")).note(QStringLiteral("filters changed"));
        const QByteArray seen = chain.bytes();
        const QString id = chain.id();
        chain.note(QStringLiteral("new line"));
        const QByteArray longer = chain.bytes();
        QList<QByteArray> lines = longer.split('\n');
        lines.removeLast();
        const auto joined = [](QList<QByteArray> parts) { return parts.join('\n') + '\n'; };

        QTest::addColumn<QByteArray>("arrived");
        QTest::addColumn<QByteArray>("seenBefore");
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("changedAtLine"); // 0: usable
        QTest::addColumn<int>("newLines");
        QTest::newRow("first time") << seen << QByteArray() << id << 0 << 3;
        QTest::newRow("the same") << seen << seen << id << 0 << 0;
        QTest::newRow("one line more") << longer << seen << id << 0 << 1;
        QList<QByteArray> edited = lines;
        edited[1].replace("School hall", "School hal1"); // hash no longer matches either
        QTest::newRow("a seen line edited") << joined(edited) << seen << id << 2 << 0;
        QTest::newRow("cut back") << joined(lines.first(2)) << seen << id << 3 << 0;
        QTest::newRow("emptied") << QByteArray() << seen << id << 1 << 0;
        QList<QByteArray> badNew = lines;
        badNew[3].replace("new line", "new lime");
        QTest::newRow("a new line that breaks the chain") << joined(badNew) << seen << id << 4 << 0;
        QTest::newRow("a new line cut short") << longer.chopped(5) << seen << id << 4 << 0;
        QTest::newRow("under another chain's name") << seen << QByteArray() << QString(64, QLatin1Char('a')) << 1 << 0;
        TestChain other(QStringLiteral("A. Other"), 30);
        other.visit(QStringLiteral("School hall"));
        QTest::newRow("another chain put in its place") << other.bytes() << seen << id << 1 << 0;
    }
    void arrived()
    {
        QFETCH(QByteArray, arrived);
        QFETCH(QByteArray, seenBefore);
        QFETCH(QString, id);
        QFETCH(int, changedAtLine);
        QFETCH(int, newLines);
        const ArrivedJournal check = CheckArrivedJournal(id, arrived, seenBefore);
        QCOMPARE(check.usable, changedAtLine == 0);
        QCOMPARE(check.changedAtLine, changedAtLine);
        if (check.usable)
            QCOMPARE(check.newLines, newLines);
    }

    // The status panel's fleet line: up to date, offline with what waits, a changed journal first.
    void standing_data()
    {
        QTest::addColumn<int>("journals");
        QTest::addColumn<int>("toSend");
        QTest::addColumn<QStringList>("changed");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<QString>("text");
        QTest::newRow("up to date") << 14 << 0 << QStringList() << false << "Fleet: up to date 11:40 (14 laptops, 312 visits)";
        QTest::newRow("one laptop") << 1 << 0 << QStringList() << false << "Fleet: up to date 11:40 (1 laptop, 312 visits)";
        QTest::newRow("offline, entries waiting") << 14 << 5 << QStringList() << true << "Fleet: offline since 09:12, 5 entries to send";
        QTest::newRow("offline, nothing waiting") << 14 << 0 << QStringList() << true << "Fleet: offline since 09:12";
        QTest::newRow("a journal changed") << 14 << 5 << QStringList{"The journal of J. Smit was changed"} << true
                                           << "Fleet: The journal of J. Smit was changed";
    }
    void standing()
    {
        QFETCH(int, journals);
        QFETCH(int, toSend);
        QFETCH(QStringList, changed);
        QFETCH(bool, offline);
        QFETCH(QString, text);
        FleetSyncReport report;
        report.journals = journals;
        report.visits = 312;
        report.toSend = toSend;
        report.changed = changed;
        report.finishedAt = QDateTime(QDate::currentDate(), QTime(11, 40)); // local time
        const std::optional<QDateTime> since =
            offline ? std::optional<QDateTime>(QDateTime(QDate::currentDate(), QTime(9, 12))) : std::nullopt;
        const FleetStanding standing = FleetStandingOf(report, since);
        QCOMPARE(standing.text, text);
        QCOMPARE(standing.warning, !changed.isEmpty());
    }

#ifdef Q_OS_WIN
    // WinHTTP takes no file of authorities: a CA file is refused before any connection, with
    // what to do instead, not as a file that holds no certificate.
    void caFile_isRefusedBeforeConnecting()
    {
        QTemporaryDir folder;
        FleetRepo repo(folder.filePath(QStringLiteral("repo.git")));
        QCOMPARE(repo.open(), QString());
        const QString ca = folder.filePath(QStringLiteral("ca.pem"));
        QFile file(ca);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("-----BEGIN CERTIFICATE-----\n") > 0);
        file.close();
        const FleetRemote remote{CheckFleetUrl(QStringLiteral("https://127.0.0.1:9/fleet.git")), QStringLiteral("engineer"),
                                 QStringLiteral("token"), ca};
        const QString problem = repo.fetch(remote);
        QVERIFY2(problem.contains(QLatin1String("Windows' certificate store alone")), qPrintable(problem));
        QVERIFY2(problem.contains(QLatin1String("Trusted Root Certification Authorities")), qPrintable(problem));
    }
#endif

    void engineerAndText()
    {
        TestChain chain(QStringLiteral("J. Smit"));
        QCOMPARE(JournalEngineer(chain.note(QStringLiteral("before any arrival")).bytes()), QString());
        chain.visit(QStringLiteral("A"));
        QCOMPARE(JournalEngineer(chain.bytes()), QStringLiteral("J. Smit"));
        QCOMPARE(JournalChangedText(QStringLiteral("J. Smit"), chain.id(), 7),
                 QStringLiteral("The journal of J. Smit was changed on the server at line 7; ventdesk keeps the copy it had"));
        QVERIFY(JournalChangedText({}, chain.id(), 1).contains(chain.id().left(8)));
    }
};

QObject* newFleetIndexTest();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    FleetChecksTest checks;
    const std::unique_ptr<QObject> index(newFleetIndexTest());
    return (QTest::qExec(&checks, argc, argv) | QTest::qExec(index.get(), argc, argv)) == 0 ? 0 : 1;
}
#include "FleetChecksTest.moc"
