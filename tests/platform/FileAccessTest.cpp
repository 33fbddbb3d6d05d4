#include "FileAccess.h"
#include "IniFile.h"
#include "PlantedFiles.h"
#include "TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

// Reading: only regular files, never waiting for a writer, never beyond a bound.
// Writing: never through a link that another user could have planted, private files
// for the user alone.
namespace {

mode_t currentUmask()
{
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

} // namespace

class FileAccessTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QVERIFY(m_dir.isValid()); }

    void regularFile_isReadUpToItsBound_data();
    void regularFile_isReadUpToItsBound();
    void openedFile_givesItsSizeForReadsInPieces();
    void otherThanARegularFile_isRefusedAtOnce_data();
    void otherThanARegularFile_isRefusedAtOnce();
    void save_throughALink_followsOnlyWhereNoOtherUserCouldHavePlantedIt_data();
    void save_throughALink_followsOnlyWhereNoOtherUserCouldHavePlantedIt();
    void save_givesPrivateFilesToTheUserAlone_andKeepsOthersPermissions_data();
    void save_givesPrivateFilesToTheUserAlone_andKeepsOthersPermissions();
    void save_ontoADeviceOrFifo_leavesItInPlace_data();
    void save_ontoADeviceOrFifo_leavesItInPlace();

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

namespace {

constexpr uid_t OtherUser = 4242; // no one of this machine: the one who planted the link

// Makes the link at `path` another user's: only root can. False when this process
// cannot, which leaves the link the user's own.
bool giveToOtherUser(const QString& path) { return ::geteuid() == 0 && ::lchown(QFile::encodeName(path).constData(), OtherUser, -1) == 0; }

} // namespace

void FileAccessTest::save_throughALink_followsOnlyWhereNoOtherUserCouldHavePlantedIt_data()
{
    QTest::addColumn<int>("folderMode"); // of the folder that holds the link
    QTest::addColumn<bool>("othersLink");
    QTest::addColumn<bool>("followed");
    QTest::newRow("the user's link in a shared sticky folder (/tmp)") << 01777 << false << true;
    QTest::newRow("another's link in a shared sticky folder (/tmp)") << 01777 << true << false;
    QTest::newRow("another's link in a world-writable folder") << 0777 << true << false;
    QTest::newRow("another's link in a group-writable folder") << 0770 << true << false;
    QTest::newRow("another's link in a folder only its owner writes") << 0755 << true << true;
}

void FileAccessTest::save_throughALink_followsOnlyWhereNoOtherUserCouldHavePlantedIt()
{
    QFETCH(int, folderMode);
    QFETCH(bool, othersLink);
    QFETCH(bool, followed);
    QDir dir(m_dir.path());
    QVERIFY(dir.mkpath(QStringLiteral("home")) && dir.mkpath(QStringLiteral("shared")));
    const QString home = path("home/settings.ctl");
    const QString link = path("shared/unit.ctl");
    writeAll(home, "the engineer's own file");
    QFile::remove(link);
    QVERIFY(QFile::link(home, link));
    if (othersLink && !giveToOtherUser(link))
        QSKIP("Only root can give a link to another user: run as root to see a planted link refused.");
    QCOMPARE(::chmod(QFile::encodeName(path("shared")).constData(), static_cast<mode_t>(folderMode)), 0);

    TakeWriteFailure();
    const bool written = WriteFileSafely(link, "what the save holds");
    ::chmod(QFile::encodeName(path("shared")).constData(), 0700);
    QCOMPARE(written, followed);
    QCOMPARE(readAll(home), followed ? QByteArray("what the save holds") : QByteArray("the engineer's own file"));
    QVERIFY(QFileInfo(link).isSymLink()); // the link itself is never replaced by the save
    QCOMPARE(QDir(path("shared")).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 1); // no temporary left
    QCOMPARE(QDir(path("home")).entryList(QDir::Files | QDir::Hidden).size(), 1);
    const WriteFailure failure = TakeWriteFailure();
    QCOMPARE(failure.path.isEmpty(), followed);
    if (!followed)
        QVERIFY2(failure.reason.contains(QLatin1String("link of another user")), qPrintable(failure.reason));

    // A link of the user's own that leads to a planted one is stopped there too.
    if (!followed) {
        QVERIFY(dir.mkpath(QStringLiteral("own")));
        const QString first = path("own/chain.ctl");
        QFile::remove(first);
        QVERIFY(QFile::link(link, first));
        QCOMPARE(::chmod(QFile::encodeName(path("shared")).constData(), static_cast<mode_t>(folderMode)), 0);
        QVERIFY(!WriteFileSafely(first, "what the save holds"));
        ::chmod(QFile::encodeName(path("shared")).constData(), 0700);
        QCOMPARE(readAll(home), QByteArray("the engineer's own file"));
    }
}

void FileAccessTest::save_givesPrivateFilesToTheUserAlone_andKeepsOthersPermissions_data()
{
    QTest::addColumn<int>("before"); // permissions of the file replaced; -1: none there
    QTest::addColumn<FileMode>("mode");
    QTest::addColumn<int>("after");
    const int usualNew = 0666 & ~currentUmask();
    QTest::newRow("new private file") << -1 << FileMode::Private << 0600;
    QTest::newRow("private file over one readable by all") << 0644 << FileMode::Private << 0600;
    QTest::newRow("new file as the umask leaves it") << -1 << FileMode::Usual << usualNew;
    QTest::newRow("replaced file keeps its permissions") << 0640 << FileMode::Usual << 0640;
}

void FileAccessTest::save_givesPrivateFilesToTheUserAlone_andKeepsOthersPermissions()
{
    QFETCH(int, before);
    QFETCH(FileMode, mode);
    QFETCH(int, after);
    const QString file = path("kept.ini");
    QFile::remove(file);
    if (before >= 0) {
        writeAll(file, "old");
        QCOMPARE(::chmod(QFile::encodeName(file).constData(), static_cast<mode_t>(before)), 0);
    }
    QVERIFY(WriteFileSafely(file, "new", mode));
    QCOMPARE(readAll(file), QByteArray("new"));
    struct stat status {};
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &status), 0);
    QCOMPARE(static_cast<int>(status.st_mode & 07777), after);
}

void FileAccessTest::save_ontoADeviceOrFifo_leavesItInPlace_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("FIFO itself") << "fifo";
    QTest::newRow("link to a FIFO") << "to-fifo";
}

// A save replaces a file by renaming a new one over it; over a link it would replace
// what the link leads to. Run as root, that was a device: a FIFO made here stands in
// for one, so that a fault cannot harm the machine's own devices.
void FileAccessTest::save_ontoADeviceOrFifo_leavesItInPlace()
{
    QFETCH(QString, name);
    plant(Planted::Fifo, path("fifo"));
    QFile::remove(path("to-fifo"));
    QVERIFY(QFile::link(path("fifo"), path("to-fifo")));

    FifoWatchdog watchdog(path("fifo"));
    QVERIFY(!WriteFileSafely(path(name), "settings"));
    QCOMPARE(TakeWriteFailure().reason, path("fifo") + QStringLiteral(": Not a regular file"));
    struct stat status {};
    QCOMPARE(::lstat(QFile::encodeName(path("fifo")).constData(), &status), 0);
    QVERIFY2(S_ISFIFO(status.st_mode), "the FIFO was replaced");
    QVERIFY2(!watchdog.fired(), "a save waited for a reader");
}

QTEST_GUILESS_MAIN(FileAccessTest)
#include "FileAccessTest.moc"
