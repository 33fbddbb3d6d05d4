// The log file: the codec against known bytes and damaged files, then Save Log and
// Load Log in the real window through the scripted dialog seam.
#include "LogFile.h"
#include "LogTests.h"
#include "LogWindow.h"
#include "MainWindowFixture.h"
#include "ParamIds.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"

#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <cstring>

namespace {

// The file of one sample at noon on 15-12-2026 of the values setSampleValues() gives:
// header 07 70 FE EF, N = 1, S = 14, then x, T1..T6, supply, exhaust, heat wheel,
// cooling, heating, supply and exhaust control, T7 as little-endian doubles.
const QByteArray OnePointFile = QByteArray::fromHex(
    "0770feef010000000e000000"
    "0000000070a4e640" "0000000000803540" "0000000000003240" "00000000000004c0" "0000000000002440"
    "0000000000000000" "0000000000003440" "0000000000207c40" "0000000000e07a40" "0000000000c05240"
    "0000000000000000" "0000000000c08240" "0000000000708740" "0000000000608640" "000000000000f83f");

QByteArray header(int32_t count, int32_t perPoint)
{
    QByteArray bytes(LogHeaderSize, '\0');
    auto* out = reinterpret_cast<uchar*>(bytes.data());
    qToLittleEndian<uint32_t>(LogFileMagic, out);
    qToLittleEndian<int32_t>(count, out + 4);
    qToLittleEndian<int32_t>(perPoint, out + 8);
    return bytes;
}

QByteArray doubles(std::initializer_list<double> values)
{
    QByteArray bytes;
    for (double value : values) {
        uchar le[8];
        qToLittleEndian<double>(value, le);
        bytes.append(reinterpret_cast<const char*>(le), 8);
    }
    return bytes;
}

// A record of `perPoint` values, value k being x + k.
QByteArray record(double x, int perPoint)
{
    QByteArray bytes = doubles({x});
    for (int k = 1; k <= perPoint; ++k)
        bytes += doubles({x + k});
    return bytes;
}

QPushButton* button(const char* name) { return Form3->findChild<QPushButton*>(QLatin1String(name)); }

bool sameBits(const std::vector<double>& a, const std::vector<double>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

} // namespace

class LogFileTest : public QObject {
    Q_OBJECT
private slots:
    void encode_emptyLogIsTheHeaderAlone_onePointIs132Bytes()
    {
        ResetLogRecorder();
        QCOMPARE(EncodeLog(LogSeries), QByteArray::fromHex("0770feef000000000e000000"));
        setSampleValues(ParamValues);
        TakeSample(46371.5, ParamValues);
        QCOMPARE(EncodeLog(LogSeries).toHex(), OnePointFile.toHex());
        ResetLogRecorder();
    }

    void decode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("points");     // -1: refused
        QTest::addColumn<int>("seriesFilled");
        QTest::newRow("empty log") << header(0, 14) << 0 << 0;
        QTest::newRow("one point") << OnePointFile << 1 << 14;
        QTest::newRow("negative N: empty") << header(-5, 14) << 0 << 0;
        QTest::newRow("S = 3 fills three series") << header(2, 3) + record(46371.5, 3) + record(46371.6, 3) << 2 << 3;
        QTest::newRow("S = 0: times only") << header(1, 0) + record(46371.5, 0) << 1 << 0;
        QTest::newRow("bytes after the records are not read") << OnePointFile + "trailing" << 1 << 14;
        QTest::newRow("S = 20") << header(1, 20) + record(46371.5, 20) << -1 << 0;
        QTest::newRow("S = -1") << header(1, -1) + record(46371.5, 14) << -1 << 0;
        QTest::newRow("cut inside the last record") << OnePointFile.left(131) << -1 << 0;
        QTest::newRow("second record missing") << header(2, 14) + record(46371.5, 14) << -1 << 0;
        QTest::newRow("N of 2^31 - 1 in a short file") << header(0x7fffffff, 14) + record(46371.5, 14) << -1 << 0;
        QTest::newRow("more points than a run takes")
            << header(LogFileMaxPoints + 1, 0) + QByteArray(8 * (LogFileMaxPoints + 1), '\0') << -1 << 0;
        QTest::newRow("header cut") << header(0, 14).left(8) << -1 << 0;
        QTest::newRow("empty file") << QByteArray() << -1 << 0;
        QTest::newRow("three bytes of the magic") << QByteArray::fromHex("0770fe") << -1 << 0;
        QTest::newRow("a controls file") << QByteArray::fromHex("881300005802000032000000") + QByteArray(792, '\1') << -1 << 0;
        QTest::newRow("a CSV sheet") << QByteArray("\"M01\";\"Supply air 1\";\"5000 m3/h\"\r\n") << -1 << 0;
        QTest::newRow("x not a number") << header(1, 1) + doubles({std::nan(""), 1}) << -1 << 0;
        QTest::newRow("x beyond the year 9999") << header(1, 1) + doubles({3e6, 1}) << -1 << 0;
        QTest::newRow("y infinite") << header(1, 1) + doubles({46371.5, HUGE_VAL}) << -1 << 0;
    }
    void decode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, points);
        QFETCH(int, seriesFilled);
        LogPoints decoded;
        decoded.x = {1.0}; // must stay as it is when the file is refused
        QCOMPARE(DecodeLog(bytes, decoded), points >= 0);
        if (points < 0) {
            QCOMPARE(decoded.x, std::vector<double>{1.0});
            return;
        }
        QCOMPARE(static_cast<int>(decoded.x.size()), points);
        for (int k = 0; k < LogSeriesCount; ++k)
            QCOMPARE(static_cast<int>(decoded.ys[k].size()), k < seriesFilled ? points : 0);
    }

    void decode_putsPointsInTimeOrder_eachValueWithItsTime()
    {
        const QByteArray bytes = header(3, 2) + record(46371.7, 2) + record(46371.5, 2) + record(46371.6, 2);
        LogPoints decoded;
        QVERIFY(DecodeLog(bytes, decoded));
        QCOMPARE(decoded.x, (std::vector<double>{46371.5, 46371.6, 46371.7}));
        QCOMPARE(decoded.ys[1], (std::vector<double>{46373.5, 46373.6, 46373.7}));
    }

    void init()
    {
        startWindows();
        Form3->findChild<QTimer*>(QStringLiteral("Timer1"))->stop();
        Form3->show();
        setSampleValues(ParamValues);
        receiveProcessReply(); // the values are live
    }
    void cleanup() { stopWindows(); }

    void save_beforeAnyRun_writesTheEmptyLog_whichLoadsAsAnEmptyChart()
    {
        ScriptedDialogs script;
        const QString path = folder.filePath(QStringLiteral("empty.LOG"));
        script.fileChoices = {path, path};
        button("ButtonSave")->click();
        QCOMPARE(readAll(path), header(0, 14));
        const FileDialogOptions& options = script.fileDialogs.front();
        QCOMPARE(options.title, QString());
        QCOMPARE(options.filter, QStringLiteral("Log files|*.LOG"));
        QCOMPARE(options.defaultSuffix, QStringLiteral("LOG"));
        QVERIFY(options.promptOverwrite); // as every save of the program: replacing a file asks first
        button("ButtonLoad")->click();
        QVERIFY(!script.fileDialogs.back().promptOverwrite);
        QVERIFY(script.errors.isEmpty());
        QCOMPARE(LogSeries[0].count(), 0);
        QVERIFY(!button("ButtonSave")->isEnabled());
    }

    void saveDuringARun_andAgainLater_headersDifferOnlyInN()
    {
        ScriptedDialogs script;
        const QString early = folder.filePath(QStringLiteral("early.LOG"));
        const QString late = folder.filePath(QStringLiteral("late.LOG"));
        script.fileChoices = {early, late};
        button("ButtonStart")->click();
        for (int tick = 0; tick < 11; ++tick)
            Form3->Timer1Timer();
        button("ButtonSave")->click();
        ParamValues[ParamId::TempNtc1] = 321;
        for (int tick = 0; tick < 10; ++tick)
            Form3->Timer1Timer();
        button("ButtonSave")->click();
        QVERIFY(LoggingActive); // saving leaves the run alone
        const QByteArray first = readAll(early);
        const QByteArray second = readAll(late);
        QCOMPARE(first.size(), 12 + 2 * 120);
        QCOMPARE(second.size(), 12 + 3 * 120);
        QCOMPARE(first.left(4), second.left(4));
        QCOMPARE(first.mid(8, 4), second.mid(8, 4));
        QCOMPARE(qFromLittleEndian<int32_t>(second.constData() + 4), 3);
        QCOMPARE(second.mid(12, first.size() - 12), first.mid(12));
        QCOMPARE(qFromLittleEndian<double>(second.constData() + 12 + 2 * 120 + 8), 32.1);
    }

    void roundTrip_givesBackEveryPointToTheLastBit()
    {
        ScriptedDialogs script;
        const QString path = folder.filePath(QStringLiteral("run.LOG"));
        script.fileChoices = {path, path};
        button("ButtonStart")->click();
        for (int tick = 0; tick < 40; ++tick) {
            for (int k = 0; k < LogSeriesCount; ++k)
                ParamValues[LogItems[k].paramId] = tick * 37 - k * 101; // tenths and hundredths with no exact double
            Form3->Timer1Timer();
        }
        button("ButtonStop")->click();
        ChartSeries saved[LogSeriesCount];
        std::copy(std::begin(LogSeries), std::end(LogSeries), std::begin(saved));
        button("ButtonSave")->click();
        button("ButtonClr")->click();
        button("ButtonLoad")->click();
        QVERIFY(script.errors.isEmpty());
        for (int k = 0; k < LogSeriesCount; ++k) {
            QCOMPARE(LogSeries[k].count(), 4);
            QVERIFY(sameBits(LogSeries[k].x, saved[k].x));
            QVERIFY(sameBits(LogSeries[k].y, saved[k].y));
            QCOMPARE(LogSeries[k].colour, QColor::fromRgb(LogItems[k].colour));
        }
        QVERIFY(!button("ButtonSave")->isEnabled()); // a loaded log is not saved again
        QCOMPARE(LogPointCount, 0);
    }

    void load_ofAFileWithFewerSeries_leavesTheOthersEmpty()
    {
        ScriptedDialogs script;
        const QString path = folder.filePath(QStringLiteral("three.LOG"));
        writeAll(path, header(2, 3) + record(46371.6, 3) + record(46371.5, 3));
        script.fileChoices = {path};
        button("ButtonLoad")->click();
        QCOMPARE(LogSeries[2].y, (std::vector<double>{46374.5, 46374.6}));
        QCOMPARE(LogSeries[3].count(), 0);
    }

    void refusedFiles_leaveTheChartAsItWas_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        QTest::newRow("missing") << "missing.LOG" << QByteArray() << "ERROR: Cannot read file.";
        QTest::newRow("empty") << "empty.LOG" << QByteArray("") << "ERROR: File not in correct format!";
        QTest::newRow("a CSV sheet") << "sheet.CSV" << QByteArray("\"M01\";\"a\";\"b\"\r\n") << "ERROR: File not in correct format!";
        QTest::newRow("cut") << "cut.LOG" << OnePointFile.left(100) << "ERROR: File not in correct format!";
        QTest::newRow("S = 20") << "wide.LOG" << header(1, 20) + record(46371.5, 20) << "ERROR: File not in correct format!";
    }
    void refusedFiles_leaveTheChartAsItWas()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        const QString path = folder.filePath(name);
        if (!bytes.isNull())
            writeAll(path, bytes);
        button("ButtonStart")->click();
        Form3->Timer1Timer();
        button("ButtonStop")->click();
        ScriptedDialogs script;
        script.fileChoices = {path};
        button("ButtonLoad")->click();
        QCOMPARE(script.errors, QStringList{error});
        QCOMPARE(LogSeries[0].count(), 1);
        QVERIFY(button("ButtonSave")->isEnabled());
    }

    void cancelledDialogs_changeNothing()
    {
        ScriptedDialogs script;
        button("ButtonStart")->click();
        Form3->Timer1Timer();
        button("ButtonSave")->click();
        button("ButtonStop")->click();
        button("ButtonLoad")->click();
        QCOMPARE(static_cast<int>(script.fileDialogs.size()), 2);
        QVERIFY(script.errors.isEmpty());
        QCOMPARE(LogSeries[0].count(), 1);
    }

    // Samples taken ("sample"), saved ("save"), the run stopped, then an action that would
    // discard them; the question is asked only when samples were taken since the last save.
    void unsavedSamples_areDiscardedOnlyAfterAQuestion_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("question"); // empty: none asked
        QTest::addColumn<bool>("discarded");   // for Close: the program closes
        const QString clear(ClearUnsavedLogText), start(StartUnsavedLogText), load(LoadUnsavedLogText),
            close(CloseUnsavedLogText), none;
        QTest::newRow("Clear, never saved, OK") << "sample" << "Clear" << true << clear << true;
        QTest::newRow("Clear, never saved, Cancel") << "sample" << "Clear" << false << clear << false;
        QTest::newRow("Clear, saved") << "sample save" << "Clear" << false << none << true;
        QTest::newRow("Clear, sampled after the save") << "sample save sample" << "Clear" << false << clear << false;
        QTest::newRow("Start, never saved, Cancel") << "sample" << "Start" << false << start << false;
        QTest::newRow("Start, saved") << "sample save" << "Start" << false << none << true;
        QTest::newRow("Load, never saved, Cancel") << "sample" << "Load" << false << load << false;
        QTest::newRow("Load, never saved, OK") << "sample" << "Load" << true << load << true;
        QTest::newRow("Close, never saved, Cancel") << "sample" << "Close" << false << close << false;
        QTest::newRow("Close, never saved, OK") << "sample" << "Close" << true << close << true;
        QTest::newRow("Close, saved") << "sample save" << "Close" << false << none << true;
    }
    void unsavedSamples_areDiscardedOnlyAfterAQuestion()
    {
        QFETCH(QString, steps);
        QFETCH(QString, action);
        QFETCH(bool, ok);
        QFETCH(QString, question);
        QFETCH(bool, discarded);
        ScriptedDialogs script;
        const QString saved = folder.filePath(QStringLiteral("kept.LOG"));
        const QString other = folder.filePath(QStringLiteral("other.LOG"));
        writeAll(other, header(0, 14));
        Form3->findChild<QSpinBox*>(QStringLiteral("UpDownLogInt"))->setValue(2);
        button("ButtonStart")->click();
        for (const QString& step : steps.split(QLatin1Char(' '))) {
            if (step == QLatin1String("sample")) {
                Form3->Timer1Timer();
                Form3->Timer1Timer();
            } else {
                script.fileChoices = {saved};
                button("ButtonSave")->click();
            }
        }
        button("ButtonStop")->click();
        const int recorded = LogSeries[0].count();
        QVERIFY(recorded > 0);
        script.answers = {ok};
        bool closes = false;
        if (action == QLatin1String("Close")) {
            closes = Form1->FormCloseQuery();
        } else {
            script.fileChoices = {other};
            button(qPrintable(QStringLiteral("Button") + (action == QLatin1String("Clear") ? "Clr" : action)))->click();
        }
        QCOMPARE(script.questions, question.isEmpty() ? QStringList{} : QStringList{"Warning: " + question});
        if (action == QLatin1String("Close"))
            QCOMPARE(closes, discarded);
        else
            QCOMPARE(LogSeries[0].count(), discarded ? 0 : recorded);
        QCOMPARE(LoggingActive, action == QLatin1String("Start") && discarded);
    }

    void saveThatCannotBeWritten_saysSo()
    {
        ScriptedDialogs script;
        script.fileChoices = {folder.filePath(QStringLiteral("no such folder/run.LOG"))};
        button("ButtonSave")->click();
        QCOMPARE(script.errors, QStringList{"ERROR: Cannot write to file."});
    }

private:
    QTemporaryDir folder;
};

QObject* newLogFileTest() { return new LogFileTest; }

#include "LogFileTest.moc"
