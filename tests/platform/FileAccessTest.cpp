#include "FileAccess.h"
#include "IniFile.h"
#include "PlantedFiles.h"
#include "TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// Reading: only regular files, never waiting for a writer, never beyond a bound.
class FileAccessTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QVERIFY(m_dir.isValid()); }

    void regularFile_isReadUpToItsBound_data();
    void regularFile_isReadUpToItsBound();
    void openedFile_givesItsSizeForReadsInPieces();
    void otherThanARegularFile_isRefusedAtOnce_data();
    void otherThanARegularFile_isRefusedAtOnce();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

void FileAccessTest::regularFile_isReadUpToItsBound_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<LongFile>("longFile");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray ten("0123456789");
    QTest::newRow("shorter than the bound") << ten << qint64(100) << LongFile::Refuse << true << ten;
    QTest::newRow("exactly the bound") << ten << qint64(10) << LongFile::Refuse << true << ten;
    QTest::newRow("longer, cut at the bound") << ten << qint64(4) << LongFile::Cut << true << QByteArray("0123");
    QTest::newRow("longer, refused") << ten << qint64(9) << LongFile::Refuse << false << QByteArray();
    QTest::newRow("empty file") << QByteArray() << qint64(10) << LongFile::Refuse << true << QByteArray();
}

void FileAccessTest::regularFile_isReadUpToItsBound()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, maxBytes);
    QFETCH(LongFile, longFile);
    QFETCH(bool, read);
    QFETCH(QByteArray, expected);
    writeAll(path("file"), bytes);
    QFile::remove(path("link"));
    // Through a link of the user's own, as a file picked in a dialog may be.
    QVERIFY(QFile::link(path("file"), path("link")));
    for (const QString& name : {QStringLiteral("file"), QStringLiteral("link")}) {
        const std::optional<QByteArray> got = ReadRegularFile(path(name), maxBytes, longFile);
        QCOMPARE(got.has_value(), read);
        if (got)
            QCOMPARE(*got, expected);
    }
}

void FileAccessTest::openedFile_givesItsSizeForReadsInPieces()
{
    writeAll(path("file"), QByteArray(5000, 'x'));
    QFile file;
    qint64 size = -1;
    QVERIFY(OpenRegularFile(file, path("file"), &size));
    QCOMPARE(size, 5000);
    QCOMPARE(file.read(4096).size(), 4096);
    QCOMPARE(file.read(4096).size(), 904);
}

void FileAccessTest::otherThanARegularFile_isRefusedAtOnce_data()
{
    QTest::addColumn<QString>("name"); // in the test folder unless absolute
    QTest::addColumn<QString>("reason");
    QTest::newRow("FIFO without a writer") << "fifo" << "Not a regular file";
    QTest::newRow("link to /dev/zero") << "zero" << "Not a regular file";
    QTest::newRow("device itself") << "/dev/null" << "Not a regular file";
    QTest::newRow("folder") << "folder" << "Not a regular file";
    QTest::newRow("missing") << "missing" << "No such file or directory";
    QTest::newRow("dangling link") << "dangling" << "No such file or directory";
}

void FileAccessTest::otherThanARegularFile_isRefusedAtOnce()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    plant(Planted::Fifo, path("fifo"));
    plant(Planted::ZeroDevice, path("zero"));
    QDir(m_dir.path()).mkdir(QStringLiteral("folder"));
    QFile::link(path("gone"), path("dangling"));
    const QString where = QDir(m_dir.path()).filePath(name);

    FifoWatchdog watchdog(where);
    QFile file;
    QString why;
    QVERIFY(!OpenRegularFile(file, where, nullptr, &why));
    QVERIFY(!file.isOpen());
    QCOMPARE(why, reason);
    QVERIFY(!ReadRegularFile(where, 100));
    // The settings files of both programs are read so too.
    QVERIFY(!IniFile().load(where));
    QVERIFY2(!watchdog.fired(), "an open waited for a writer");
}

QTEST_GUILESS_MAIN(FileAccessTest)
#include "FileAccessTest.moc"
