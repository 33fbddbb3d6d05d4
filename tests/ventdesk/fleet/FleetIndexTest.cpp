// The index of the fleet's journals: which unit each entry belongs to, lines added as they
// arrive, and an index made again from the journals when it no longer fits them.
#include "FleetIndex.h"
#include "FleetJournalFixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

QStringList kindsAndUnits(const QList<IndexedEntry>& entries)
{
    QStringList list;
    for (const IndexedEntry& entry : entries)
        list << entry.kind + QLatin1Char(':') + entry.unit;
    return list;
}

} // namespace

class FleetIndexTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        folder = std::make_unique<QTemporaryDir>();
        QDir().mkpath(folder->filePath(QStringLiteral("journals")));
    }

    void entries_belongToTheUnitNamedLast()
    {
        TestChain chain(QStringLiteral("J. Smit"));
        chain.visit(QStringLiteral("Pool")).note(QStringLiteral("a"));
        chain.add("unit", JsonMembers().text("unit", QStringLiteral("Pool hall")).text("previous", QStringLiteral("Pool")));
        chain.note(QStringLiteral("b")).visit(QStringLiteral("School")); // a new start forgets the unit
        chain.add("departure", JsonMembers().text("unit", QStringLiteral("School")));
        QVERIFY(chain.writeTo(pathOf(chain)));
        FleetIndex index(indexPath());
        QCOMPARE(index.open(), QString());
        QCOMPARE(index.updateFolder(folder->path()), QString());
        QCOMPARE(kindsAndUnits(index.entriesOfUnit(QStringLiteral("Pool"))),
                 (QStringList{"arrival:Pool", "note:Pool"}));
        QCOMPARE(kindsAndUnits(index.entriesOfUnit(QStringLiteral("Pool hall"))), (QStringList{"unit:Pool hall", "note:Pool hall"}));
        QCOMPARE(kindsAndUnits(index.entriesOfUnit(QStringLiteral("School"), {"arrival", "departure"})),
                 (QStringList{"arrival:School", "departure:School"}));
        QCOMPARE(index.unitNames(), (QStringList{"School", "Pool hall", "Pool"}));
        const std::optional<IndexedEntry> departure = index.latestOfUnit(QStringLiteral("School"), QStringLiteral("departure"));
        QVERIFY(departure);
        QCOMPARE(departure->engineer, QStringLiteral("J. Smit"));
        // The entry leads back to its line.
        const QByteArray bytes = chain.bytes();
        QVERIFY(bytes.mid(departure->offset, departure->length).startsWith("{\"seq\":8,"));
        QCOMPARE(bytes.at(departure->offset + departure->length), '\n');
    }

    void linesAdded_areIndexedOnce_andTheLatestDepartureWinsAcrossJournals()
    {
        TestChain first(QStringLiteral("J. Smit")), second(QStringLiteral("P. de Vries"), 300);
        first.visit(QStringLiteral("Pool")).add("departure", JsonMembers().text("unit", QStringLiteral("Pool")));
        QVERIFY(first.writeTo(pathOf(first)));
        FleetIndex index(indexPath());
        QCOMPARE(index.open(), QString());
        QCOMPARE(index.updateFolder(folder->path()), QString());
        QCOMPARE(index.entryCount(QStringLiteral("arrival")), 1);

        second.visit(QStringLiteral("Pool")).add("departure", JsonMembers().text("unit", QStringLiteral("Pool")));
        QVERIFY(second.writeTo(pathOf(second)));
        first.note(QStringLiteral("later, elsewhere"));
        QVERIFY(first.writeTo(pathOf(first)));
        QFile partial(pathOf(first));
        QVERIFY(partial.open(QIODevice::Append));
        partial.write("{\"seq\":5,\"time\":"); // being written: not yet a line
        partial.close();
        QCOMPARE(index.updateFolder(folder->path()), QString());
        QCOMPARE(index.journalCount(), 2);
        QCOMPARE(index.entryCount(QStringLiteral("arrival")), 2);
        QCOMPARE(index.entryCount(QStringLiteral("note")), 1);
        QCOMPARE(index.latestOfUnit(QStringLiteral("Pool"), QStringLiteral("departure"))->engineer, QStringLiteral("P. de Vries"));
        QCOMPARE(index.updateFolder(folder->path()), QString());
        QCOMPARE(index.entryCount(QStringLiteral("note")), 1);
    }

    void indexThatNoLongerFits_isMadeAgainFromTheJournals_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("journal rewritten") << "rewritten";
        QTest::newRow("index file is garbage") << "garbage";
        QTest::newRow("index file removed") << "removed";
        QTest::newRow("journal removed") << "journal gone";
    }
    void indexThatNoLongerFits_isMadeAgainFromTheJournals()
    {
        QFETCH(QString, what);
        TestChain chain(QStringLiteral("J. Smit"));
        chain.visit(QStringLiteral("Pool")).note(QStringLiteral("a")).note(QStringLiteral("b"));
        QVERIFY(chain.writeTo(pathOf(chain)));
        {
            FleetIndex index(indexPath());
            QCOMPARE(index.open(), QString());
            QCOMPARE(index.updateFolder(folder->path()), QString());
            QCOMPARE(index.entryCount(QStringLiteral("note")), 2);
        }
        int notes = 2;
        if (what == QLatin1String("rewritten")) { // another chain of the same length under its name
            TestChain other(QStringLiteral("J. Smit"), 500);
            other.visit(QStringLiteral("Pool")).note(QStringLiteral("x")).add("lost", {});
            QFile file(pathOf(chain));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(other.bytes());
            notes = 1;
        } else if (what == QLatin1String("garbage")) {
            QFile file(indexPath());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QByteArray(4096, 'x'));
        } else if (what == QLatin1String("removed")) {
            QVERIFY(QFile::remove(indexPath()));
        } else {
            QVERIFY(QFile::remove(pathOf(chain)));
            notes = 0;
        }
        FleetIndex index(indexPath());
        QCOMPARE(index.open(), QString());
        QCOMPARE(index.updateFolder(folder->path()), QString());
        QCOMPARE(index.entryCount(QStringLiteral("note")), notes);
        QCOMPARE(index.journalCount(), notes == 0 ? 0 : 1);
    }

private:
    QString indexPath() const { return folder->filePath(QStringLiteral("index.sqlite")); }
    QString pathOf(const TestChain& chain) const { return folder->filePath(JournalFileName(chain.id())); }
    std::unique_ptr<QTemporaryDir> folder;
};

QObject* newFleetIndexTest() { return new FleetIndexTest; }
#include "FleetIndexTest.moc"
