#include "DeskSettings.h"
#include "Dialogs.h"
#include "GraphWindow.h"
#include "MainWindowFixture.h"
#include "OverviewWindow.h"
#include "PlantedFiles.h"
#include "ScreenFit.h"
#include "TestFiles.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// The windows as the program starts them: created, given what the settings file holds,
// then the main window shown.
void startWithSettings(const QString& path)
{
    // The order counts: the windows must exist before the settings are restored into them, and the
    // main window is shown after that, so it already has them when it opens.
    ResetValueStore();
    ResetDeviceLink();
    ResetLogRecorder();
    CreateForms();
    RestoreDeskSettings(path);
    Form1->show();
    Form1->Timer1->stop();
}

QList<bool> ticked(const LogChoices& choices) { return QList<bool>(std::begin(choices.ticked), std::end(choices.ticked)); }

// Index i stands for series i + 1 in the file: here series 1, 2, 3, 4, 7 and 8 are ticked.
const QList<bool> TickedAtStart{true, true, true, true, false, false, true, true, false, false, false, false, false, false};

} // namespace

// ventdesk's settings file: what one run leaves there, the next one starts with.
class DeskSettingsTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_path = m_dir->filePath(QStringLiteral("ventdesk.ini"));
    }
    void cleanup()
    {
        stopWindows();
        for (const char* kind : {"controls", "sheets", "logs", "pictures", "reports"})
            SetFileDialogFolder(QLatin1String(kind), {});
    }

    void path_isInTheUsersConfigurationFolder()
    {
#ifdef Q_OS_WIN
        QCOMPARE(DeskSettingsPath().toLower(),
                 (QDir::fromNativeSeparators(qEnvironmentVariable("APPDATA")) + QStringLiteral("/ventrova/ventdesk.ini")).toLower());
#else
        // XDG_CONFIG_HOME must be set for this run; unset, it would leave an expected path that
        // starts at /ventrova.
        QCOMPARE(DeskSettingsPath(), qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/ventrova/ventdesk.ini"));
#endif
    }

    void choices_writtenAtTheEnd_areTheNextRunsStart()
    {
        startWithSettings(m_path); // no file yet: the design's choices
        Form2->show();             // shown, not moved: nothing kept
        Form3->show();
        // The move waits until the window is on the screen, so the placing at first show cannot
        // come after it and undo it.
        QVERIFY(QTest::qWaitForWindowExposed(Form3));
        Form3->move(40, 30);
        Form3->resize(900, 650);
        LogChoices chosen = Form3->choices();
        QCOMPARE(ticked(chosen), TickedAtStart);
        chosen.ticked[0] = false; // T1
        chosen.ticked[13] = true; // T7
        chosen.logPoints = true;
        chosen.interval = 25;
        Form3->setChoices(chosen);
        SetFileDialogFolder(QStringLiteral("logs"), m_dir->path());
        QVERIFY(SaveDeskSettings(m_path));
        stopWindows();

        const QSettings file(m_path, QSettings::IniFormat);
        QVERIFY(file.contains(QStringLiteral("Windows/Log")));
        QVERIFY(!file.contains(QStringLiteral("Windows/Overview")));
        QVERIFY(!file.contains(QStringLiteral("Windows/Main")));
        // From the start list 1 2 3 4 7 8, clearing index 0 drops 1 and setting index 13 adds 14.
        QCOMPARE(file.value(QStringLiteral("Log/ticked")).toString(), QStringLiteral("2 3 4 7 8 14"));

        // Without this the folder would still be there from the first run, and the later check
        // would pass even if the file held none.
        SetFileDialogFolder(QStringLiteral("logs"), {});
        startWithSettings(m_path);
        Form3->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form3));
        QCOMPARE(Form3->pos(), QPoint(40, 30));
        QCOMPARE(Form3->size(), QSize(900, 650));
        const LogChoices restored = Form3->choices();
        QCOMPARE(ticked(restored), ticked(chosen));
        QVERIFY(restored.logPoints);
        QCOMPARE(restored.interval, 25);
        QCOMPARE(FileDialogFolder(QStringLiteral("logs")), m_dir->path());
        // Shown, and not moved in this run: still kept.
        QVERIFY(SaveDeskSettings(m_path));
        QVERIFY(QSettings(m_path, QSettings::IniFormat).contains(QStringLiteral("Windows/Log")));
    }

    // A choice reaches the file when it is made, not only at the end: a program killed
    // afterwards (kill -9) starts the next time with the series, the interval, the folder
    // and the window's place that the engineer chose.
    void choices_reachTheFileWhenMade_soAKillLosesNone()
    {
        startWithSettings(m_path);
        KeepDeskSettingsWritten(m_path);
        Form3->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form3));
        const auto valueInFile = [this](const char* key) { return QSettings(m_path, QSettings::IniFormat).value(QLatin1String(key)); };
        for (int k : {5, 6, 9, 10, 11, 12, 13, 14})
            Form3->findChild<QCheckBox*>(QStringLiteral("CheckBox%1").arg(k))->click();
        QTRY_COMPARE(valueInFile("Log/ticked").toString(), QStringLiteral("1 2 3 4 5 6 7 8 9 10 11 12 13 14"));
        Form3->findChild<QSpinBox*>(QStringLiteral("UpDownLogInt"))->setValue(2);
        QTRY_COMPARE(valueInFile("Log/interval").toInt(), 2);
        SetFileDialogFolder(QStringLiteral("logs"), m_dir->path());
        QTRY_COMPARE(valueInFile("Folders/logs").toString(), m_dir->path());
        Form3->move(60, 50);
        QTRY_COMPARE(valueInFile("Windows/Log").toRect().topLeft(), QPoint(60, 50));

        DestroyForms(); // killed: nothing more is written
        SetFileDialogFolder(QStringLiteral("logs"), {});
        startWithSettings(m_path);
        QCOMPARE(ticked(Form3->choices()), QList<bool>(14, true));
        QCOMPARE(Form3->choices().interval, 2);
        QCOMPARE(FileDialogFolder(QStringLiteral("logs")), m_dir->path());
    }

    // The Visit window keeps the engineer's name in the same file, the Fleet… dialog the
    // fleet server: the end of a run leaves them. It is the user's alone (the name is
    // personal data), in a folder of the user's alone, also where an earlier version left
    // both readable by all.
    void theEngineersName_outlivesTheEnd()
    {
        writeAll(m_path, "[Visit]\nEngineer=J. Jansen\n[Log]\ninterval=nonsense\n[Fleet]\nUrl=https://git.example.com/fleet.git\n");
        QVERIFY(QFile::setPermissions(m_path, QFile::permissions(m_path) | QFileDevice::ReadOther));
        startWithSettings(m_path);
        QVERIFY(SaveDeskSettings(m_path));
#ifdef Q_OS_UNIX
        QVERIFY(isPrivate(m_path) && isPrivate(m_dir->path()));
        const QString fresh = m_dir->filePath(QStringLiteral("new/ventrova/ventdesk.ini"));
        QVERIFY(SaveDeskSettings(fresh));
        QVERIFY(isPrivate(fresh) && isPrivate(QFileInfo(fresh).absolutePath()) && isPrivate(m_dir->filePath("new")));
#endif
        const QSettings file(m_path, QSettings::IniFormat);
        QCOMPARE(file.value(QStringLiteral("Visit/Engineer")).toString(), QStringLiteral("J. Jansen"));
        QCOMPARE(file.value(QStringLiteral("Fleet/Url")).toString(), QStringLiteral("https://git.example.com/fleet.git"));
        QCOMPARE(file.value(QStringLiteral("Log/interval")).toInt(), 10);
    }

    // Each entry stands on its own: nonsense in one leaves the design's choice there.
    void nonsense_isIgnored_entryByEntry_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QList<bool>>("ticked");
        QTest::addColumn<int>("interval");
        // A single bad word spoils its entry as a whole: 1 2 x gives the start list, not series 1
        // and 2.
        QTest::newRow("nonsense everywhere") << QByteArray("[Windows]\nLog=@Rect(a b c d)\nMain=12\n"
                                                           "[Log]\nticked=1 2 x\ninterval=99\nlogpoints=maybe\n"
                                                           "[Folders]\nlogs=relative/folder\n")
                                             << TickedAtStart << 10;
        // The bytes begin with a zero, where QByteArray would stop if no length were given.
        QTest::newRow("bytes of no text") << QByteArray("\x00\xff\xfe[\x01=\x02\n\x80\x81", 11) << TickedAtStart << 10;
        QTest::newRow("a good entry beside nonsense")
            << QByteArray("[Log]\nticked=0 15\ninterval=25\n") << TickedAtStart << 25;
        QTest::newRow("no series ticked") << QByteArray("[Log]\nticked=\ninterval=2\n") << QList<bool>(14, false) << 2;
    }

    void nonsense_isIgnored_entryByEntry()
    {
        QFETCH(QByteArray, content);
        QFETCH(QList<bool>, ticked);
        QFETCH(int, interval);
        writeAll(m_path, content);
        startWithSettings(m_path);
        Form3->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form3));
        QCOMPARE(Form3->pos(), QPoint(0, 0)); // the design place
        // The fetched list hides the function of the same name; the leading :: reaches the
        // function.
        QCOMPARE(::ticked(Form3->choices()), ticked);
        QCOMPARE(Form3->choices().interval, interval);
        QVERIFY(!Form3->choices().logPoints);
        QCOMPARE(FileDialogFolder(QStringLiteral("logs")), QString());
        // The next end writes a sound file over it.
        QVERIFY(SaveDeskSettings(m_path));
        QCOMPARE(QSettings(m_path, QSettings::IniFormat).value(QStringLiteral("Log/interval")).toInt(), interval);
    }

    void aFileThatCannotBeRead_isIgnored()
    {
        // A folder at this path can be neither read nor written as a file, so one setup serves
        // both the start and the failing save.
        QVERIFY(QDir().mkpath(m_path)); // a folder where the file should be
        startWithSettings(m_path);
        QCOMPARE(ticked(Form3->choices()), TickedAtStart);
        QCOMPARE(Form3->choices().interval, 10);
        QVERIFY(!SaveDeskSettings(m_path));
    }

    // A FIFO would hold the start until a writer came; a device would feed it without end.
    // Either is left as it stands, and the run goes on with the design's choices.
    void aFifoOrADeviceInPlaceOfTheFile_isIgnored_andLeftAlone_data()
    {
        QTest::addColumn<Planted>("kind");
        QTest::newRow("FIFO") << Planted::Fifo;
        QTest::newRow("link to /dev/zero") << Planted::ZeroDevice;
    }

    void aFifoOrADeviceInPlaceOfTheFile_isIgnored_andLeftAlone()
    {
#ifndef Q_OS_UNIX
        QSKIP("FIFOs and /dev/zero are POSIX's.");
#else
        QFETCH(Planted, kind);
        plant(kind, m_path);
        FifoWatchdog watchdog(m_path);
        // Naming the file does not read it.
        const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
        QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("ventrova"))));
        const QString named = m_dir->filePath(QStringLiteral("ventrova/ventdesk.ini"));
        plant(kind, named);
        FifoWatchdog namedWatchdog(named);
        qputenv("XDG_CONFIG_HOME", m_dir->path().toLocal8Bit());
        QCOMPARE(DeskSettingsPath(), named);
        qputenv("XDG_CONFIG_HOME", configHome);
        QVERIFY2(!namedWatchdog.fired(), "naming the file waited for a writer");
        startWithSettings(m_path);
        QCOMPARE(ticked(Form3->choices()), TickedAtStart);
        QVERIFY(!SaveDeskSettings(m_path));
        QVERIFY2(!watchdog.fired(), "an open waited for a writer");
        QCOMPARE(QFileInfo(m_path).isSymLink(), kind == Planted::ZeroDevice);
        QCOMPARE(QFileInfo(m_path).isFile(), false);
#endif
    }

    // A place remembered on a screen that is gone, or one that would not fit now.
    void aRememberedPlaceOffTheScreen_givesTheDesignPlace()
    {
        // @Rect is how QSettings writes x, y, width and height. The Graph place needs a screen of
        // at least 20 + 738 = 758 by 10 + 498 = 508.
        writeAll(m_path, "[Windows]\nLog=@Rect(5000 5000 900 650)\nGraph=@Rect(20 10 738 498)\n");
        startWithSettings(m_path);
        Form3->show();
        Form4->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form4));
        QCOMPARE(Form3->pos(), QPoint(0, 0));
        QCOMPARE(Form4->pos(), QPoint(20, 10));
        QVERIFY(!ScreenFit::of(Form3)->placeToRemember().isValid());
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

#include "DeskSettingsTest.moc"

QObject* newDeskSettingsTest() { return new DeskSettingsTest; }
