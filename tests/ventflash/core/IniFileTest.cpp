/*
 * Checks reading, changing and saving settings, and where the settings file is looked for. The
 * IniFile tests go through real files: load, setValue in memory, save, then a comparison of the
 * exact bytes. The location test sets up a program folder for each row and takes it down again, as
 * the rows share one temporary folder.
 */
#include "CoreTests.h"
#include "IniFile.h"
#include "SettingsLocation.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <unistd.h>

void IniFileTest::init() { QVERIFY(m_dir.isValid()); }

void IniFileTest::values_keepWindowsPaths_namesMatchInAnyCase()
{
    const QString path = m_dir.filePath(QStringLiteral("default.ini"));
    writeAll(path, "[Standard]\r\nComport=5\r\nFileName=C:\\fw\\unit, v2.hex\r\n");
    IniFile ini;
    QVERIFY(ini.load(path));
    QCOMPARE(ini.value("standard", "COMPORT"), QByteArray("5"));
    // Backslashes, blanks and commas come back as written, with no escapes and no splitting into a
    // list.
    QCOMPARE(ini.value("Standard", "FileName"), QByteArray("C:\\fw\\unit, v2.hex"));
    // The fallback is returned both for a missing key and for a missing section.
    QCOMPARE(ini.value("Standard", "Missing", "none"), QByteArray("none"));
    QCOMPARE(ini.value("Other", "Comport", "none"), QByteArray("none"));
}

void IniFileTest::setValue_keepsOtherSectionsAndKeys()
{
    const QString path = m_dir.filePath(QStringLiteral("default.ini"));
    writeAll(path, "; kept\n[Standard]\nComport=2\nExtra=1\n\n[Other]\nComport=9\n");
    IniFile ini;
    QVERIFY(ini.load(path));
    ini.setValue("Standard", "Comport", "5");
    ini.setValue("Standard", "FileName", "C:\\fw\\unit.hex");
    ini.setValue("New", "Key", "x");
    QVERIFY(ini.save(path));
    // A known key changes in place, a new one goes behind the last key of its section and before
    // the blank line, and a new section goes at the end. Every line is saved with CR LF although
    // the file came with LF.
    QCOMPARE(readAll(path), QByteArray("; kept\r\n[Standard]\r\nComport=5\r\nExtra=1\r\nFileName=C:\\fw\\unit.hex\r\n\r\n"
                                       "[Other]\r\nComport=9\r\n[New]\r\nKey=x\r\n"));
}

void IniFileTest::missingOrUnwritableFile_isReported()
{
    IniFile ini;
    QVERIFY(!ini.load(m_dir.filePath(QStringLiteral("missing.ini"))));
    // A failed load leaves the object usable, and the failed save below does not lose the value
    // either. Save does not create missing folders.
    ini.setValue("Standard", "Comport", "3");
    QVERIFY(!ini.save(m_dir.filePath(QStringLiteral("no/such/folder/default.ini"))));
    const QString fresh = m_dir.filePath(QStringLiteral("fresh.ini"));
    QVERIFY(ini.save(fresh));
    QCOMPARE(readAll(fresh), QByteArray("[Standard]\r\nComport=3\r\n"));
}

void IniFileTest::fullDisk_failsTheSave_andKeepsTheOldFileWhole()
{
    const QString path = m_dir.filePath(QStringLiteral("default.ini"));
    const QByteArray old = "[Standard]\r\nComport=2\r\nFileName=C:\\fw\\old.hex\r\n";
    writeAll(path, old);
    IniFile ini;
    QVERIFY(ini.load(path));
    ini.setValue("Standard", "FileName", QByteArray(200, 'x'));
    {
        // The old file has 47 bytes, so the limit is 55. The new text needs 47 - 13 + 200 = 234
        // and cannot fit. The braces end the limit before the file is read back.
        const FileSizeLimit fullDisk(old.size() + 8);
        QVERIFY(!ini.save(path));
    }
    QCOMPARE(readAll(path), old);
}

void IniFileTest::settingsFile_besideTheProgramWhereWritable_elseInTheConfigFolder_data()
{
    QTest::addColumn<QString>("folder");   // the program's, made as the case says
    QTest::addColumn<bool>("fileThere");   // a default.ini beside the program
    QTest::addColumn<bool>("readOnly");    // the file, else the folder, cannot be written
    QTest::addColumn<bool>("beside");
    QTest::newRow("writable folder, no file yet") << "bin" << false << false << true;
    QTest::newRow("writable file there") << "bin" << true << false << true;
    QTest::newRow("read-only file there") << "bin" << true << true << false;
    QTest::newRow("read-only folder, as installed") << "bin" << false << true << false;
    // An empty name stands for a program folder that is never made.
    QTest::newRow("no such folder") << "" << false << false << false;
}

void IniFileTest::settingsFile_besideTheProgramWhereWritable_elseInTheConfigFolder()
{
    QFETCH(QString, folder);
    QFETCH(bool, fileThere);
    QFETCH(bool, readOnly);
    QFETCH(bool, beside);
    // The checks would fail for root, who is not held back by file permissions.
    if (readOnly && geteuid() == 0)
        QSKIP("root writes to read-only files and folders");
    const QString program = m_dir.filePath(folder.isEmpty() ? QStringLiteral("missing") : folder);
    const QString config = m_dir.filePath(QStringLiteral("config/ventrova/ventflash"));
    if (!folder.isEmpty())
        QVERIFY(QDir().mkpath(program));
    if (fileThere)
        writeAll(program + "/default.ini", "[Standard]\r\nComport=3\r\n");
    const QString readOnlyPath = fileThere ? program + "/default.ini" : program;
    // The execute bit stays, as a folder without it could not be entered at all.
    if (readOnly)
        QVERIFY(QFile::setPermissions(readOnlyPath, QFileDevice::ReadOwner | QFileDevice::ExeOwner));

    const QString path = SettingsFilePath(program, config);

    // Restored before the checks, because a failing QCOMPARE leaves the function at once and a
    // read-only folder could not be emptied.
    if (readOnly)
        QFile::setPermissions(readOnlyPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(path, beside ? program + "/default.ini" : config + "/default.ini");
    QVERIFY(QFileInfo(path).dir().exists()); // the configuration folder is made when needed
    // A default.ini or folder left over here would change the case of the next row.
    QDir(m_dir.filePath(QStringLiteral("config"))).removeRecursively();
    QDir(program).removeRecursively();
}
