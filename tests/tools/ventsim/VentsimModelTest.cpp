// The simulator's own parts: cutting requests from the byte stream, and the unit model.
#include "ControllerModel.h"
#include "RequestReader.h"
#include "TestMain.h"

#include <QTest>


namespace {

QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

QByteArray controlsWrite2(std::initializer_list<std::pair<int, int32_t>> settings)
{
    FrameValues values;
    values.fill(UnchangedMarker);
    for (auto [id, value] : settings)
        values[id - ControllerModel::ProcessIdBase] = value;
    const Frame frame = BuildFrame(ControlsWrite2Code, values);
    return QByteArray(reinterpret_cast<const char*>(frame.data()), FrameLength);
}

const uint8_t* bytes(const QByteArray& frame) { return reinterpret_cast<const uint8_t*>(frame.constData()); }

const QDateTime Noon(QDate(2024, 3, 14), QTime(12, 0)); // a Thursday

} // namespace

class RequestReaderTest : public QObject {
    Q_OBJECT
private slots:
    void cutsRequestsFromTheStream_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks"); // arriving 10 ms apart, or 100 ms after "pause"
        QTest::addColumn<QStringList>("pieces");       // kind and bytes in hex
        const QByteArray write = hex("20") + QByteArray(401, '\x01') + hex("0B");
        QTest::newRow("two read requests back to back") << QList<QByteArray>{hex("0C004716003D")}
                                                         << QStringList{"request 0c0047", "request 16003d"};
        QTest::newRow("stray bytes before a request") << QList<QByteArray>{hex("55AA0C0047")}
                                                      << QStringList{"stray 55aa", "request 0c0047"};
        QTest::newRow("a write frame in three pieces")
            << QList<QByteArray>{write.left(100), write.mid(100, 200), write.mid(300)}
            << QStringList{"request " + write.toHex()};
        QTest::newRow("a frame left unfinished beyond the gap")
            << QList<QByteArray>{hex("200001"), "pause", hex("0C0047")}
            << QStringList{"unfinished 200001", "request 0c0047"};
    }

    void cutsRequestsFromTheStream()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QStringList, pieces);
        RequestReader reader;
        QStringList got;
        qint64 now = 0;
        for (const QByteArray& chunk : chunks) {
            if (chunk == "pause") {
                now += 100;
                continue;
            }
            now += 10;
            for (const RequestReader::Piece& piece : reader.feed(chunk, now)) {
                const char* kind = piece.kind == RequestReader::Piece::Request ? "request "
                                 : piece.kind == RequestReader::Piece::Stray   ? "stray "
                                                                               : "unfinished ";
                got << kind + piece.bytes.toHex();
            }
        }
        QCOMPARE(got, pieces);
    }
};

class ControllerModelTest : public QObject {
    Q_OBJECT
private slots:
    void airflow_followsTheSetpointsOfTheCurrentSpeed_data()
    {
        QTest::addColumn<QList<int>>("controls");  // id, value pairs written with ControlsWrite
        QTest::addColumn<QList<int>>("settings");  // id, value pairs written with ControlsWrite2
        QTest::addColumn<int>("supply");
        QTest::addColumn<int>("exhaust");
        QTest::newRow("factory: speed 2") << QList<int>{} << QList<int>{} << 6000 << 6000;
        QTest::newRow("Supply air 2 changed") << QList<int>{2, 4500} << QList<int>{} << 4500 << 6000;
        QTest::newRow("Maximum Supply air below the setpoint") << QList<int>{18, 5000} << QList<int>{} << 5000 << 6000;
        QTest::newRow("forced speed 3") << QList<int>{} << QList<int>{425, 3} << 7000 << 7000;
        QTest::newRow("forced 50 %") << QList<int>{} << QList<int>{426, 50} << 10000 << 10000;
        QTest::newRow("time clock: speed 4 every day from 0:00") << QList<int>{117, 0, 123, 1, 129, 4}
                                                                 << QList<int>{} << 8000 << 8000;
        QTest::newRow("time clock: Monday only, today is Thursday") << QList<int>{117, 0, 123, 4, 129, 4}
                                                                    << QList<int>{} << 6000 << 6000;
        QTest::newRow("fire contact forced open: fire airflows") << QList<int>{20, 20, 109, 50, 110, 25}
                                                                 << QList<int>{418, 1} << 10000 << 5000;
    }

    void airflow_followsTheSetpointsOfTheCurrentSpeed()
    {
        QFETCH(QList<int>, controls);
        QFETCH(QList<int>, settings);
        QFETCH(int, supply);
        QFETCH(int, exhaust);
        ControllerModel model(Noon);
        FrameValues written = model.controls();
        for (int i = 0; i + 1 < controls.size(); i += 2)
            written[controls[i]] = controls[i + 1];
        model.writeControls(written);
        FrameValues set;
        set.fill(UnchangedMarker);
        for (int i = 0; i + 1 < settings.size(); i += 2)
            set[settings[i] - ControllerModel::ProcessIdBase] = settings[i + 1];
        model.writeProcessSettings(BuildFrame(ControlsWrite2Code, set).data());

        for (int second = 1; second <= 120; ++second)
            model.advance(1, Noon.addSecs(second));
        QCOMPARE(model.processValue(271), supply); // requested
        QCOMPARE(model.processValue(272), exhaust);
        QVERIFY2(qAbs(model.processValue(273) - supply) <= supply / 100 + 1, qPrintable(QString::number(model.processValue(273))));
        QVERIFY2(qAbs(model.processValue(274) - exhaust) <= exhaust / 100 + 1, qPrintable(QString::number(model.processValue(274))));
        QCOMPARE(model.processValue(294), 1); // dampers open
    }

    void clock_runsAndIsSetThroughControlsWrite2()
    {
        ControllerModel model(Noon);
        QCOMPARE(model.processValue(366), 720);
        QCOMPARE(model.processValue(367), int(QDate(2012, 1, 1).daysTo(Noon.date())));
        QCOMPARE(model.processValue(368), 3); // Thursday, counting from Monday as 0

        QList<int> ignored;
        const QList<int> set = model.writeProcessSettings(bytes(controlsWrite2({{366, 600}, {367, 100}, {256, 5}})), &ignored);
        QCOMPARE(set, QList<int>({366, 367}));
        QCOMPARE(ignored, QList<int>({256})); // a measurement is no setting
        QCOMPARE(model.processValue(366), 600);
        QCOMPARE(model.processValue(367), 100);
        model.advance(60, Noon.addSecs(60));
        QCOMPARE(model.processValue(366), 601);
        QCOMPARE(model.processValue(367), 100);
    }

    void frostFlag_followsTheFrostSetpoint()
    {
        ControllerModel model(Noon);
        FrameValues controls = model.controls();
        controls[46] = 500; // "Frost setpoint T1" 50.0 degrees: always frost
        model.writeControls(controls);
        model.advance(1, Noon);
        QCOMPARE(model.processValue(293), 1);
        controls[46] = -200;
        model.writeControls(controls);
        model.advance(1, Noon);
        QCOMPARE(model.processValue(293), 0);
    }

    void serviceCommands_runAndReportBack()
    {
        ControllerModel model(Noon);
        QCOMPARE(model.control(83), 5); // a failure history to reset
        model.writeProcessSettings(bytes(controlsWrite2({{431, 1}, {352, 1}})));
        model.advance(0.25, Noon);
        QCOMPARE(model.processValue(431), 2); // busy
        QCOMPARE(model.processValue(380), 7); // writing
        QCOMPARE(model.processValue(352), 0);
        for (int id = 83; id <= 88; ++id)
            QCOMPARE(model.control(id), 0);
        for (int i = 0; i < 12; ++i)
            model.advance(0.25, Noon);
        QCOMPARE(model.processValue(431), 3); // done
        QCOMPARE(model.processValue(380), 6); // ready
    }
};

int main(int argc, char** argv) { return runTestClasses<RequestReaderTest, ControllerModelTest>(argc, argv); }

#include "VentsimModelTest.moc"
