// The simulator's own parts: cutting requests from the byte stream, and the unit model.
#include "ControllerModel.h"
#include "ParamIds.h"
#include "RequestReader.h"
#include "TestMain.h"

#include <QTest>
#include <ctime>

using namespace ParamId;

namespace {

QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

// Builds a ControlsWrite2 frame that changes just the given settings. The ids are parameter ids;
// taking off ProcessIdBase gives the place in the block, so an id below that base must not be
// passed.
QByteArray controlsWrite2(std::initializer_list<std::pair<int, int32_t>> settings)
{
    FrameValues values;
    // The marker tells the unit to leave a value as it is. Without it, the places that no setting
    // fills would be sent as values to write.
    values.fill(UnchangedMarker);
    for (auto [id, value] : settings)
        values[id - ControllerModel::ProcessIdBase] = value;
    const Frame frame = BuildFrame(ControlsWrite2Code, values);
    return QByteArray(reinterpret_cast<const char*>(frame.data()), FrameLength);
}

// Points into the buffer of `frame` and is valid only as long as that array. A temporary passed
// straight into a call lives until the call returns, which is enough here.
const uint8_t* bytes(const QByteArray& frame) { return reinterpret_cast<const uint8_t*>(frame.constData()); }

const QDateTime Noon(QDate(2024, 3, 14), QTime(12, 0)); // a Thursday

// The host's time zone, for as long as it lives.
class HostZone {
public:
    // An unset TZ and an empty one both read as an empty array, so the flag is kept to restore the
    // right one of the two.
    explicit HostZone(const char* zone) : m_saved(qgetenv("TZ")), m_wasSet(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        // The C library takes up the new TZ here, so this must follow the change of the variable;
        // the destructor keeps the same order.
        tzset();
    }
    ~HostZone()
    {
        if (m_wasSet)
            qputenv("TZ", m_saved);
        else
            qunsetenv("TZ");
        tzset();
    }
    HostZone(const HostZone&) = delete;
    HostZone& operator=(const HostZone&) = delete;

private:
    QByteArray m_saved;
    bool m_wasSet;
};

} // namespace

class RequestReaderTest : public QObject {
    Q_OBJECT
private slots:
    void cutsRequestsFromTheStream_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks"); // arriving 10 ms apart, or 100 ms after "pause"
        QTest::addColumn<QStringList>("pieces");       // kind and bytes in hex
        // A whole write frame of 403 bytes: the code, 401 bytes of content and the checksum.
        const QByteArray write = hex("20") + QByteArray(401, '\x01') + hex("0B");
        QTest::newRow("two read requests back to back") << QList<QByteArray>{hex("0C004716003D")}
                                                         << QStringList{"request 0c0047", "request 16003d"};
        // Bytes that start no request come out as a piece of their own, ahead of the request that
        // follows them.
        QTest::newRow("stray bytes before a request") << QList<QByteArray>{hex("55AA0C0047")}
                                                      << QStringList{"stray 55aa", "request 0c0047"};
        QTest::newRow("a write frame in three pieces")
            << QList<QByteArray>{write.left(100), write.mid(100, 200), write.mid(300)}
            << QStringList{"request " + write.toHex()};
        // 0x20 opens a 403-byte write frame, of which three bytes arrive at 10 ms; the next chunk
        // comes at 120 ms. The reader must give up the old bytes by then, or the new request would
        // be taken as frame content.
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
        // Time is a plain number passed to the reader, so the pauses cost no waiting.
        qint64 now = 0;
        for (const QByteArray& chunk : chunks) {
            if (chunk == "pause") {
                // A pause feeds nothing, so an unfinished frame is reported only with the next
                // chunk.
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
        // Index 1 is speed 2, the one in use, so the supply follows the new setpoint while the
        // exhaust keeps its 6000.
        QTest::newRow("Supply air 2 changed") << QList<int>{SupplyAirSetpoints[1], 4500} << QList<int>{} << 4500
                                              << 6000;
        // The maximum caps the supply alone: the setpoint stays at 6000, but 5000 is requested.
        QTest::newRow("Maximum Supply air below the setpoint") << QList<int>{MaximumSupplyAir, 5000} << QList<int>{}
                                                               << 5000 << 6000;
        QTest::newRow("forced speed 3") << QList<int>{} << QList<int>{ForceVentilation, 3} << 7000 << 7000;
        // 50 % gives 10000, so the full scale is 20000. The fire row below fits this: 50 % and 25
        // % give 10000 and 5000.
        QTest::newRow("forced 50 %") << QList<int>{} << QList<int>{ForceSpeedVentilation, 50} << 10000 << 10000;
        // The entry starts at minute 0, so at noon it has long been in force. The two lists differ
        // only in the day code: 1 for every day, 4 for Monday.
        const QList<int> clockEveryDay{SelectClockTimes[0], 0, SelectClockDays[0], 1, SelectClockSpeeds[0], 4};
        const QList<int> clockMonday{SelectClockTimes[0], 0, SelectClockDays[0], 4, SelectClockSpeeds[0], 4};
        QTest::newRow("time clock: speed 4 every day from 0:00") << clockEveryDay << QList<int>{} << 8000 << 8000;
        QTest::newRow("time clock: Monday only, today is Thursday") << clockMonday << QList<int>{} << 6000 << 6000;
        QTest::newRow("fire contact forced open: fire airflows")
            << QList<int>{InputFunctions[0], 20, FireSupplyAir, 50, FireExhaustAir, 25} << QList<int>{InputForces[0], 1}
            << 10000 << 5000;
    }

    void airflow_followsTheSetpointsOfTheCurrentSpeed()
    {
        QFETCH(QList<int>, controls);
        QFETCH(QList<int>, settings);
        QFETCH(int, supply);
        QFETCH(int, exhaust);
        ControllerModel model(Noon);
        // ControlsWrite carries the whole block, so the frame starts from the model's present
        // values and only the listed ones change.
        FrameValues written = model.controls();
        for (int i = 0; i + 1 < controls.size(); i += 2)
            written[controls[i]] = controls[i + 1];
        model.writeControls(written);
        // The settings go the other way: everything is marked unchanged first, so a row without
        // settings sends a frame that alters nothing.
        FrameValues set;
        set.fill(UnchangedMarker);
        for (int i = 0; i + 1 < settings.size(); i += 2)
            set[settings[i] - ControllerModel::ProcessIdBase] = settings[i + 1];
        model.writeProcessSettings(BuildFrame(ControlsWrite2Code, set).data());

        // Two minutes in steps of one second give the fans time to settle before the actual
        // airflows are compared.
        for (int second = 1; second <= 120; ++second)
            model.advance(1, Noon.addSecs(second));
        QCOMPARE(model.processValue(RequestSupplyAir), supply);
        QCOMPARE(model.processValue(RequestExhaustAir), exhaust);
        const int supplyNow = model.processValue(ActualSupplyAir);
        const int exhaustNow = model.processValue(ActualExhaustAir);
        // The requested airflow must match exactly; the actual one may be off by 1 % plus 1, for
        // example by 61 at 6000.
        QVERIFY2(qAbs(supplyNow - supply) <= supply / 100 + 1, qPrintable(QString::number(supplyNow)));
        QVERIFY2(qAbs(exhaustNow - exhaust) <= exhaust / 100 + 1, qPrintable(QString::number(exhaustNow)));
        QCOMPARE(model.processValue(SupplyDamperOpen), 1);
    }

    // A simulator answers its first request at once: a fresh model is a unit that has been
    // running. A cold one starts at standstill and ramps up within the fans' I-time.
    void freshModel_theFansRun_andAColdOneRampsUpFromStandstill()
    {
        // No advance() before the checks: the constructor alone must leave the unit in its running
        // state.
        const ControllerModel warm(Noon);
        for (int id : {ActualSupplyAir, ActualExhaustAir})
            QVERIFY2(qAbs(warm.processValue(id) - 6000) <= 61, qPrintable(QString::number(warm.processValue(id))));
        QCOMPARE(warm.processValue(SupplyDamperOpen), 1);
        QCOMPARE(warm.processValue(ExhaustDamperOpen), 1);
        QVERIFY(warm.processValue(SupplyFanControl) > 0);

        ControllerModel cold(Noon, ControllerModel::Start::Cold);
        QCOMPARE(cold.processValue(ActualSupplyAir), 0);
        QCOMPARE(cold.processValue(SupplyDamperOpen), 0);
        cold.advance(1, Noon.addSecs(1));
        const int afterOneSecond = cold.processValue(ActualSupplyAir);
        // The fans must have moved but not jumped: less than half of the 6000 setpoint after one
        // second.
        QVERIFY2(afterOneSecond > 0 && afterOneSecond < 3000, qPrintable(QString::number(afterOneSecond)));
    }

    void clock_runsAndIsSetThroughControlsWrite2()
    {
        ControllerModel model(Noon);
        // Minutes since midnight: 12 * 60.
        QCOMPARE(model.processValue(RealTime), 720);
        // Days since 1 January 2012, which is day 0; 14 March 2024 is day 4456.
        QCOMPARE(model.processValue(RealDate), int(QDate(2012, 1, 1).daysTo(Noon.date())));
        QCOMPARE(model.processValue(DayOfWeek), 3); // Thursday, counting from Monday as 0

        QList<int> ignored;
        const QByteArray frame = controlsWrite2({{RealTime, 600}, {RealDate, 100}, {TempNtc1, 5}});
        // Returns the ids that were applied; those refused go to `ignored`. The refused
        // measurement must not keep the two settings in the same frame from taking effect.
        const QList<int> set = model.writeProcessSettings(bytes(frame), &ignored);
        QCOMPARE(set, QList<int>({RealTime, RealDate}));
        QCOMPARE(ignored, QList<int>({TempNtc1})); // a measurement is no setting
        QCOMPARE(model.processValue(RealTime), 600);
        QCOMPARE(model.processValue(RealDate), 100);
        // The host's time passed in is 12:01, yet the unit must go on from the 10:00 set above and
        // reach 10:01, on the date that was set.
        model.advance(60, Noon.addSecs(60));
        QCOMPARE(model.processValue(RealTime), 601);
        QCOMPARE(model.processValue(RealDate), 100);
    }

    // The unit's clock knows no daylight saving: a time that the host's zone skips in spring
    // (2:00 to 3:00 in central Europe on 31 March 2024) is set like any other, and so is a
    // date whose current time of day falls in that gap.
    void clock_isSetToATimeThatTheHostsZoneSkips()
    {
        // Must come before the local times below are built, since they are read in the zone then
        // in force. M3.5.0 is the last Sunday in March, which is 31 March in 2024.
        const HostZone centralEurope("CET-1CEST,M3.5.0,M10.5.0/3"); // the rule itself: no zone files needed
        const QDateTime beforeGap(QDate(2024, 3, 31), QTime(1, 20)); // local time
        ControllerModel model(beforeGap);
        QCOMPARE(model.processValue(RealTime), 80);
        model.writeProcessSettings(bytes(controlsWrite2({{RealTime, 150}})));
        QCOMPARE(model.processValue(RealTime), 150); // 2:30
        QCOMPARE(model.processValue(RealDate), int(QDate(2012, 1, 1).daysTo(QDate(2024, 3, 31))));
        model.advance(60, beforeGap.addSecs(60));
        QCOMPARE(model.processValue(RealTime), 151);

        // 2:30 exists on 30 March. Moving only the date forward by a day lands in the gap, and the
        // time must still read 150 minutes.
        ControllerModel dayBefore(QDateTime(QDate(2024, 3, 30), QTime(2, 30)));
        dayBefore.writeProcessSettings(bytes(controlsWrite2({{RealDate, int(QDate(2012, 1, 1).daysTo(QDate(2024, 3, 31)))}})));
        QCOMPARE(dayBefore.processValue(RealTime), 150);
        QCOMPARE(dayBefore.processValue(RealDate), int(QDate(2012, 1, 1).daysTo(QDate(2024, 3, 31))));
    }

    void frostFlag_followsTheFrostSetpoint()
    {
        ControllerModel model(Noon);
        FrameValues controls = model.controls();
        controls[FrostSetpointT1] = 500; // 50.0 degrees: always frost
        model.writeControls(controls);
        model.advance(1, Noon);
        QCOMPARE(model.processValue(FrostProtection), 1);
        // -20.0 degrees, in tenths like the value above. The flag must clear again once the
        // setpoint is low; it does not latch.
        controls[FrostSetpointT1] = -200;
        model.writeControls(controls);
        model.advance(1, Noon);
        QCOMPARE(model.processValue(FrostProtection), 0);
    }

    void serviceCommands_runAndReportBack()
    {
        ControllerModel model(Noon);
        // Without an entry here, the check for zeros after the reset would prove nothing.
        QCOMPARE(model.control(FailureHistory[0]), 5); // a failure history to reset
        model.writeProcessSettings(bytes(controlsWrite2({{SaveParametersToSd, 1}, {ResetFailureList, 1}})));
        // A quarter of a second is enough for the reset, whose command value is back at 0, but not
        // for the save, which still reports busy.
        model.advance(0.25, Noon);
        QCOMPARE(model.processValue(SaveParametersToSd), 2); // busy
        QCOMPARE(model.processValue(SdCardStatus), 7);       // writing
        QCOMPARE(model.processValue(ResetFailureList), 0);
        for (int id : FailureHistory)
            QCOMPARE(model.control(id), 0);
        // Three more seconds in quarter steps, within which the save must finish and the card
        // become ready again.
        for (int i = 0; i < 12; ++i)
            model.advance(0.25, Noon);
        QCOMPARE(model.processValue(SaveParametersToSd), 3); // done
        QCOMPARE(model.processValue(SdCardStatus), 6);       // ready
    }
};

int main(int argc, char** argv) { return runTestClasses<RequestReaderTest, ControllerModelTest>(argc, argv); }

#include "VentsimModelTest.moc"
