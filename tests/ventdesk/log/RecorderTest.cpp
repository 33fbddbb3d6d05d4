// The recorder in the real Log window beside the main window, tick by tick: the
// test calls the one-second handler itself, so no test waits on the clock.
#include "DateTimeSerial.h"
#include "LogChart.h"
#include "LogSheet.h"
#include "LogTests.h"
#include "MainWindowFixture.h"
#include "ParamIds.h"
#include "Pixels.h"
#include "ScriptedDialogs.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <QWheelEvent>
#include <bit>

namespace {

template <typename T>
T* logChild(const QString& name)
{
    T* child = Form3->findChild<T*>(name);
    if (!child)
        qFatal("no %s in the Log window", qPrintable(name));
    return child;
}

QPushButton* button(const char* name) { return logChild<QPushButton>(QLatin1String(name)); }
QSpinBox* interval() { return logChild<QSpinBox>(QStringLiteral("UpDownLogInt")); }
LogChart* chart() { return logChild<LogChart>(QStringLiteral("Chart1")); }
QCheckBox* checkBox(int k) { return logChild<QCheckBox>(QStringLiteral("CheckBox%1").arg(k)); }

// Runs `count` ticks, each after a process reply, and returns the series' point count after each.
QList<int> pointsAfterTicks(int count)
{
    QList<int> points;
    for (int i = 0; i < count; ++i) {
        tickAfterReply();
        points << LogSeries[0].count();
    }
    return points;
}

QString enabledButtons()
{
    QStringList enabled;
    for (const char* name : {"ButtonStart", "ButtonStop", "ButtonClr", "ButtonSave", "ButtonLoad"})
        if (button(name)->isEnabled())
            enabled << QLatin1String(name).mid(6);
    return enabled.join(QLatin1Char(' '));
}

QColor logButtonColour() { return Form1->BitBtnLog->textColour(); }

int redPixelsOfLogButton() { return redPixels(Form1->BitBtnLog->grab().toImage()); }

} // namespace

// A run of two samples of T1, 0 and 100 °C, 0.1 day apart, on the chart.
void recordTwoSamples()
{
    button("ButtonStart")->click();
    ParamValues[ParamId::TempNtc1] = 0;
    TakeSample(46371.5, ParamValues);
    ParamValues[ParamId::TempNtc1] = 1000;
    TakeSample(46371.6, ParamValues);
    chart()->seriesChanged();
}

class RecorderTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        startWindows();
        logChild<QTimer>(QStringLiteral("Timer1"))->stop();
        Form1->BitBtnLog->click(); // shows the Log window
        setSampleValues(ParamValues);
        receiveProcessReply(); // the values are live
    }
    void cleanup() { stopWindows(); }

    void logButton_showsAndHidesTheWindow_andTheFirstShowingSetsTheButtons()
    {
        QVERIFY(Form3->isVisible());
        QCOMPARE(enabledButtons(), QStringLiteral("Start Clr Save Load"));
        QCOMPARE(Form3->windowTitle(), QStringLiteral("Log"));
        QCOMPARE(Form3->minimumSize(), QSize(870, 640));
        QCOMPARE(logChild<QLineEdit>(QStringLiteral("Edit1"))->text(), QStringLiteral("10"));
        Form1->BitBtnLog->click();
        QVERIFY(!Form3->isVisible());
    }

    void samples_fallOnTheFirstTickAfterStart_thenEveryInterval_withTheWindowHidden()
    {
        button("ButtonStart")->click();
        QVERIFY(LoggingActive);
        QCOMPARE(enabledButtons(), QStringLiteral("Stop Clr Save"));
        Form3->hide(); // recording goes on
        const double before = CurrentDateTimeSerial();
        QCOMPARE(pointsAfterTicks(21), (QList<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3}));
        QCOMPARE(LogPointCount, 3);
        for (const ChartSeries& series : LogSeries) { // one x for the fourteen points of a sample
            QCOMPARE(series.count(), 3);
            QCOMPARE(series.x, LogSeries[0].x);
        }
        QVERIFY(LogSeries[0].x[0] >= before && LogSeries[0].x[2] <= CurrentDateTimeSerial());
    }

    void intervalChange_takesEffectAfterThePendingSample()
    {
        button("ButtonStart")->click();
        QCOMPARE(pointsAfterTicks(3), (QList<int>{1, 1, 1}));
        interval()->setValue(2);
        QCOMPARE(pointsAfterTicks(12), (QList<int>{1, 1, 1, 1, 1, 1, 1, 2, 2, 3, 3, 4}));
    }

    void typedInterval_countsOnlyAsAWholeNumberFrom2To60_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("used");
        QTest::addColumn<bool>("leaving"); // the box is left rather than Enter pressed
        QTest::addColumn<bool>("noted");   // the window says what the shortest interval is
        QTest::newRow("in range") << "45" << 45 << false << false;
        QTest::newRow("the least") << "2" << 2 << false << false;
        QTest::newRow("below the least") << "1" << 10 << false << true;
        QTest::newRow("below the least, the box left") << "1" << 10 << true << true;
        QTest::newRow("zero") << "0" << 10 << false << true;
        QTest::newRow("beyond the most: the 5 is refused") << "75" << 7 << false << false;
        QTest::newRow("not a number") << "x" << 10 << false << false;
        QTest::newRow("a fraction") << "2.5" << 25 << false << false;
        QTest::newRow("nothing") << "" << 10 << false << false;
    }
    void typedInterval_countsOnlyAsAWholeNumberFrom2To60()
    {
        QFETCH(QString, typed);
        QFETCH(int, used);
        QFETCH(bool, leaving);
        QFETCH(bool, noted);
        auto* edit = logChild<QLineEdit>(QStringLiteral("Edit1"));
        auto* note = logChild<QLabel>(QStringLiteral("LabelIntervalNote"));
        QApplication::setActiveWindow(Form3); // so that leaving the box is a focus change
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, typed);
        QCOMPARE(interval()->value(), 10); // nothing counts before Enter
        if (leaving)
            button("ButtonStart")->setFocus(Qt::TabFocusReason);
        else
            QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(interval()->value(), used);
        QCOMPARE(edit->text(), QString::number(used));
        QCOMPARE(note->isVisible(), noted);
        if (noted)
            QCOMPARE(note->text(), QStringLiteral("The shortest interval is 2 s."));
        button("ButtonStart")->click();
        const QList<int> points = pointsAfterTicks(used + 1);
        QCOMPARE(points.count(1), used);
        QCOMPARE(points.last(), 2);
        if (noted) { // the next number typed takes the note away
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, QStringLiteral("5"));
            QVERIFY(!note->isVisible());
        }
    }

    void interval_stopsAtBothEndsWithoutWrapping()
    {
        interval()->setValue(60);
        interval()->stepUp();
        QCOMPARE(interval()->value(), 60);
        interval()->setValue(2);
        interval()->stepDown();
        QCOMPARE(interval()->value(), 2);
    }

    void run_stopsItselfWithThe10001stSample_keepingEveryPoint()
    {
        button("ButtonStart")->click();
        for (int i = 0; i < LogPointLimit; ++i)
            TakeSample(46371.5 + i / 43200.0, ParamValues);
        Form3->Timer1Timer();
        QCOMPARE(LogPointCount, 10001);
        QVERIFY(!LoggingActive);
        for (const ChartSeries& series : LogSeries)
            QCOMPARE(series.count(), 10001);
        QCOMPARE(enabledButtons(), QStringLiteral("Start Clr Save Load"));
        QCOMPARE(pointsAfterTicks(12).last(), 10001); // nothing more
        QCOMPARE(SampleCountdown, 0);
    }

    void clearDuringARun_emptiesTheChart_theRunGoesOnWithoutSaveUntilTheNextStart()
    {
        ScriptedDialogs script;
        script.answers = {true, true}; // Clear, then Start, each over samples never saved
        button("ButtonStart")->click();
        pointsAfterTicks(11);
        button("ButtonClr")->click();
        QCOMPARE(LogSeries[0].count(), 0);
        QCOMPARE(LogPointCount, 0);
        QVERIFY(LoggingActive);
        QCOMPARE(enabledButtons(), QStringLiteral("Stop Clr"));
        QCOMPARE(pointsAfterTicks(10).last(), 1);
        QCOMPARE(LogPointCount, 1);
        button("ButtonStop")->click();
        QCOMPARE(enabledButtons(), QStringLiteral("Start Clr Load"));
        button("ButtonStart")->click();
        QCOMPARE(enabledButtons(), QStringLiteral("Stop Clr Save"));
        QCOMPARE(LogSeries[0].count(), 0);
    }

    // A script of events, one letter each: t a tick of the Log window, l the link found lost,
    // r a process reply, f the link resting while Find searches. The samples are named by their
    // tick, a bar where the line breaks. The run starts a moment after a process reply.
    void staleValues_areNotSampled_andTheNextSampleBreaksTheLine_data()
    {
        QTest::addColumn<int>("interval");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("samples");
        QTest::newRow("answering throughout") << 2 << "rtrtrtrtrt" << "1 3 5";
        QTest::newRow("replies alone change nothing") << 2 << "trtrt" << "1 3";
        QTest::newRow("lost over two due samples") << 2 << "ttlttttrtt" << "1 | 7";
        QTest::newRow("lost and back between two samples") << 2 << "tlrtt" << "1 | 3";
        QTest::newRow("lost before the run's first sample") << 2 << "lttrtt" << "3";
        QTest::newRow("never back") << 2 << "tltttttttt" << "1";
        // Silent but not yet found lost: a reply counts for 3 s, or until the next sample
        // when the interval is longer.
        QTest::newRow("silent: the reply 3 s old counts, 5 s old not") << 2 << "tttttt" << "1 3";
        QTest::newRow("silent, then answering again") << 2 << "ttttttrt" << "1 3 | 7";
        QTest::newRow("reply 5 s old but since the sample before") << 5 << "trtttttt" << "1 6";
        QTest::newRow("no reply since the sample before") << 5 << "ttttttrttttt" << "1 | 11";
        QTest::newRow("Find lets the link rest") << 2 << "tfttrtt" << "1 | 5";
    }
    void staleValues_areNotSampled_andTheNextSampleBreaksTheLine()
    {
        QFETCH(int, interval);
        QFETCH(QString, script);
        QFETCH(QString, samples);
        ::interval()->setValue(interval);
        button("ButtonStart")->click();
        QStringList taken;
        int ticks = 0;
        for (QChar event : script) {
            if (event == QLatin1Char('l'))
                loseLink();
            else if (event == QLatin1Char('r'))
                receiveProcessReply();
            else if (event == QLatin1Char('f'))
                RestDeviceLink();
            if (event != QLatin1Char('t'))
                continue;
            const int before = LogSeries[0].count();
            Form3->Timer1Timer();
            ++ticks;
            if (LogSeries[0].count() == before)
                continue;
            if (LogSeries[0].breaks.size() > static_cast<std::size_t>(taken.count(QStringLiteral("|"))))
                taken << QStringLiteral("|");
            taken << QString::number(ticks);
        }
        QCOMPARE(taken.join(QLatin1Char(' ')), samples);
        QCOMPARE(LogPointCount, LogSeries[0].count()); // only samples taken count towards the limit
        for (const ChartSeries& series : LogSeries)
            QCOMPARE(series.breaks, LogSeries[0].breaks);
    }

    // Two samples, the link lost and back, two more: the T1 line is drawn in two pieces.
    void chart_drawsNoLineAcrossTheTimeTheValuesWereStale()
    {
        for (int k : {2, 3, 4, 7, 8}) // T1 alone: the top of the airflow axis would cover it
            checkBox(k)->click();
        button("ButtonStart")->click();
        const double second = 1.0 / 86400;
        const auto blueColumns = [] {
            const QImage image = chart()->grab().toImage();
            QString columns;
            for (int x = 0; x < image.width(); ++x) {
                bool blue = false;
                for (int y = 0; y < image.height() && !blue; ++y)
                    blue = image.pixelColor(x, y) == QColor(Qt::blue);
                const QChar c = blue ? QLatin1Char('#') : QLatin1Char('.');
                if (columns.isEmpty() || columns.back() != c)
                    columns += c;
            }
            return columns;
        };
        TakeSample(46371.5, ParamValues);
        TakeSample(46371.5 + 2 * second, ParamValues);
        loseLink();
        receiveProcessReply();
        TakeSample(46371.5 + 10 * second, ParamValues);
        TakeSample(46371.5 + 12 * second, ParamValues);
        chart()->seriesChanged();
        QCOMPARE(blueColumns(), QStringLiteral(".#.#."));
        button("ButtonStop")->click();
        QCOMPARE(LogSeries[0].count(), 4);
    }

    void uncheckedSeries_stillReceivePoints_andTheBoxesDecideWhatIsDrawn()
    {
        for (int k = 1; k <= LogSeriesCount; ++k)
            QCOMPARE(LogSeries[k - 1].shown, LogItems[k - 1].tickedAtStart);
        checkBox(1)->click();
        QVERIFY(!LogSeries[0].shown);
        button("ButtonStart")->click();
        Form3->Timer1Timer();
        for (const ChartSeries& series : LogSeries)
            QCOMPARE(series.count(), 1);
        auto* markers = logChild<QCheckBox>(QStringLiteral("CheckBoxLogP"));
        QVERIFY(!markers->isChecked() && !chart()->markersVisible());
        markers->click();
        QVERIFY(chart()->markersVisible());
    }

    // The plotted y to the bit: a temperature is raw × 0.1 and the heat wheel raw × 0.01, which
    // differ from raw / 10 and raw / 100 in the last bit for about a third of all values.
    void sample_scalesEachValue_data()
    {
        QTest::addColumn<int>("series");
        QTest::addColumn<int>("raw");
        QTest::addColumn<quint64>("plottedBits");
        QTest::newRow("T1 21.5") << 0 << 215 << Q_UINT64_C(0x4035800000000000);
        QTest::newRow("T2 0.3 as 3 × 0.1") << 1 << 3 << Q_UINT64_C(0x3fd3333333333334);
        QTest::newRow("T7 -12.3") << 13 << -123 << Q_UINT64_C(0xc02899999999999a);
        QTest::newRow("T5 -39.9 as -399 × 0.1") << 4 << -399 << Q_UINT64_C(0xc043f33333333334);
        QTest::newRow("supply air 450 m3/h") << 6 << 450 << Q_UINT64_C(0x407c200000000000);
        QTest::newRow("heat wheel 75 %") << 8 << 7500 << Q_UINT64_C(0x4052c00000000000);
        QTest::newRow("heat wheel 0.35 % as 35 × 0.01") << 8 << 35 << Q_UINT64_C(0x3fd6666666666667);
        QTest::newRow("supply fan control in tenths, unscaled") << 11 << 500 << Q_UINT64_C(0x407f400000000000);
        QTest::newRow("cooling valve in tenths, unscaled") << 9 << 1000 << Q_UINT64_C(0x408f400000000000);
    }
    void sample_scalesEachValue()
    {
        QFETCH(int, series);
        QFETCH(int, raw);
        QFETCH(quint64, plottedBits);
        ParamValues[LogItems[series].paramId] = raw;
        button("ButtonStart")->click();
        Form3->Timer1Timer();
        QCOMPARE(QString::number(std::bit_cast<quint64>(LogSeries[series].y.at(0)), 16),
                 QString::number(plottedBits, 16));
    }

    // The heat wheel (recorded in %) and the cooling valve (in tenths of a percent) share
    // the percent axis, where both read in percent; ticking them brings that axis up.
    void percentSeries_readInPercentOnTheirOwnAxis()
    {
        QVERIFY(!chart()->unitLabel(PercentAxis)->isVisible());
        checkBox(9)->click();  // Heatwheel
        checkBox(10)->click(); // Cooling
        button("ButtonStart")->click();
        ParamValues[ParamId::ActualWheelSpeed] = 5000;
        ParamValues[ParamId::CoolingValve] = 1000;
        TakeSample(46371.5, ParamValues);
        ParamValues[ParamId::ActualWheelSpeed] = 8000;
        ParamValues[ParamId::CoolingValve] = 600;
        TakeSample(46371.6, ParamValues);
        chart()->seriesChanged();
        QCOMPARE(LogSeries[9].y.front(), 1000.0); // recorded as the controller sends it
        QCOMPARE(chart()->yRange(PercentAxis), (AxisRange{47.5, 102.5}));
        QCOMPARE(chart()->unitLabel(PercentAxis)->text(), QStringLiteral("%"));
        QVERIFY(chart()->unitLabel(PercentAxis)->isVisible());
        QCOMPARE(chart()->valueLabels(PercentAxis).back()->text(), QStringLiteral("100"));
    }

    // A series ticked while the view is held brings its axis up at its data's range; the
    // held axes stay where they are.
    void seriesTickedWhileZoomed_bringsItsAxisUpAtItsData()
    {
        recordTwoSamples();
        QTest::keyClick(chart(), Qt::Key_Plus);
        const AxisRange held = chart()->yRange(CelsiusAxis);
        checkBox(11)->click(); // Heating, 60 % in both samples
        QCOMPARE(chart()->yRange(CelsiusAxis), held);
        QCOMPARE(chart()->yRange(PercentAxis), (AxisRange{59, 61}));
        QVERIFY(!chart()->following());
    }

    void legend_standsInItsOrderWithItsSwatches()
    {
        const QStringList captions{"T1 (°C)", "T2 (°C)", "T3 (°C)", "T4 (°C)", "T5 (°C)", "T6 (°C)", "T7 (°C)",
                                   "Supply (m3/h)", "Exhaust (m3/h)", "Supply control (%)", "Exhaust control (%)",
                                   "Heatwheel (%)", "Cooling (%)", "Heating (%)"};
        QList<QCheckBox*> boxes = Form3->findChild<QWidget*>(QStringLiteral("GroupBox2"))->findChildren<QCheckBox*>();
        std::sort(boxes.begin(), boxes.end(), [](QCheckBox* a, QCheckBox* b) { return a->y() < b->y(); });
        QStringList shown;
        for (QCheckBox* box : boxes)
            shown << box->text();
        QCOMPARE(shown, captions + QStringList{"Logpoint visible"});
        const QColor swatch = logChild<QFrame>(QStringLiteral("Shape10"))->palette().color(QPalette::Window);
        QCOMPARE(swatch, QColor(0, 128, 255));
        QCOMPARE(logChild<QFrame>(QStringLiteral("Shape11"))->size(), QSize(25, 17));
        QCOMPARE(LogSeries[13].colour, QColor(Qt::yellow));
    }

    // A touchpad's eight small scrolls make one notch: one step, about the mouse. The
    // view then holds, says so, and "Reset zoom" makes it follow the data again.
    void wheel_zoomsOneStepPerNotchAboutTheMouse_andHoldsTheViewUntilReset()
    {
        recordTwoSamples();
        const QList<QLabel*> times = chart()->bottomLabels();
        QVERIFY(times.size() >= 4);
        QCOMPARE(times.front()->text(), QStringLiteral("12:00\n15-12-2026"));
        QVERIFY2(QRegularExpression(QStringLiteral("^12:(15|30)\n15-12-2026$")).match(times[1]->text()).hasMatch(),
                 qPrintable(times[1]->text()));
        QVERIFY(chart()->valueLabels(CelsiusAxis).size() >= 4);
        auto* held = logChild<QLabel>(QStringLiteral("LabelZoomHeld"));
        QPushButton* reset = button("ButtonResetZoom");
        QVERIFY(!held->isVisible());
        QVERIFY(reset->isVisible() && reset->isEnabled() && (reset->focusPolicy() & Qt::TabFocus));
        QCOMPARE(reset->text(), QStringLiteral("Reset zoom"));
        QWidget* next = chart()->nextInFocusChain(); // where Tab goes from the chart
        while (!(next->focusPolicy() & Qt::TabFocus) || !next->isVisible())
            next = next->nextInFocusChain();
        QCOMPARE(next, reset);

        const AxisRange x = chart()->xRange();
        const AxisRange y = chart()->yRange(CelsiusAxis);
        const AxisRange airflow = chart()->yRange(AirflowAxis);
        const QRectF area(chart()->plotArea());
        const QPointF mouse(area.left() + 0.25 * area.width(), area.bottom() - 0.75 * area.height());
        for (int k = 0; k < 8; ++k) {
            QWheelEvent down(mouse, chart()->mapToGlobal(mouse), {}, QPoint(0, -15), Qt::NoButton, Qt::NoModifier,
                             Qt::ScrollUpdate, false);
            QApplication::sendEvent(chart(), &down);
        }
        QVERIFY(qAbs(chart()->xRange().span() - 0.8 * x.span()) < 1e-9);
        QVERIFY(qAbs(chart()->yRange(CelsiusAxis).span() - 0.8 * y.span()) < 1e-9);
        const auto at = [](AxisRange r, double share) { return r.min + share * r.span(); };
        QVERIFY(qAbs(at(chart()->xRange(), 0.25) - at(x, 0.25)) < 1e-9); // the time under the mouse stays
        QVERIFY(qAbs(at(chart()->yRange(CelsiusAxis), 0.75) - at(y, 0.75)) < 1e-9); // and the value
        QVERIFY(qAbs(at(chart()->yRange(AirflowAxis), 0.75) - at(airflow, 0.75)) < 1e-9); // on every axis
        QVERIFY(qAbs(chart()->yRange(AirflowAxis).span() - 0.8 * airflow.span()) < 1e-9);
        QVERIFY(held->isVisible());
        QCOMPARE(held->text(), QStringLiteral("Zoomed: new samples are not followed until Reset zoom"));

        TakeSample(46372.0, ParamValues); // a zoomed view stays where it is
        chart()->seriesChanged();
        QVERIFY(qAbs(chart()->xRange().span() - 0.8 * x.span()) < 1e-9);
        reset->click(); // follows the data again
        QCOMPARE(chart()->xRange().max, 46372.0);
        QVERIFY(!held->isVisible());
        QTest::keyClick(chart(), Qt::Key_Plus);
        QVERIFY(held->isVisible());
        QTest::keyClick(chart(), Qt::Key_Home); // as the button
        QVERIFY(!held->isVisible());
        QCOMPARE(chart()->xRange().max, 46372.0);
    }

    // Dragging with the left button moves both ranges with the mouse, spans kept.
    void drag_pansBothAxes()
    {
        recordTwoSamples();
        const AxisRange x = chart()->xRange();
        const AxisRange y = chart()->yRange(CelsiusAxis);
        const QRectF area(chart()->plotArea());
        const QPointF from = area.center();
        const QPointF to = from + QPointF(area.width() / 4, -area.height() / 2);
        QMouseEvent press(QEvent::MouseButtonPress, from, chart()->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(chart(), &press);
        QMouseEvent move(QEvent::MouseMove, to, chart()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(chart(), &move);
        QMouseEvent release(QEvent::MouseButtonRelease, to, chart()->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(chart(), &release);
        // Within a pixel: the drag is counted in whole pixels.
        QVERIFY(qAbs(chart()->xRange().min - (x.min - x.span() / 4)) <= x.span() / area.width());
        QVERIFY(qAbs(chart()->yRange(CelsiusAxis).min - (y.min - y.span() / 2)) <= y.span() / area.height());
        QVERIFY(qAbs(chart()->xRange().span() - x.span()) < 1e-9);
        QVERIFY(!chart()->following());
        QVERIFY(logChild<QLabel>(QStringLiteral("LabelZoomHeld"))->isVisible());
    }

    // The cursor follows the mouse over the plot and reads each shown series at the
    // sample in force; the arrow keys step it from sample to sample.
    void mouseOverChart_showsTheCursorReadout_andTheArrowKeysStepIt()
    {
        button("ButtonStart")->click();
        const double t0 = 46371.5;
        const double step = 10 / 86400.0;
        ParamValues[ParamId::TempNtc1] = 215;
        TakeSample(t0, ParamValues);
        ParamValues[ParamId::TempNtc1] = 300;
        TakeSample(t0 + step, ParamValues);
        chart()->seriesChanged();
        auto* readout = logChild<QLabel>(QStringLiteral("LabelCursor"));
        QVERIFY(!readout->isVisible());
        const QRect area = chart()->plotArea();
        QTest::mouseMove(chart(), QPoint(area.left() + area.width() / 4, area.center().y()));
        QVERIFY(readout->isVisible());
        QVERIFY2(readout->text().startsWith(QStringLiteral("15-12-2026 12:00:02<br>")), qPrintable(readout->text()));
        QVERIFY(readout->text().contains(QStringLiteral("<span style=\"color:#0000ff\">T1 (°C): 21.5</span>")));
        QVERIFY(!readout->text().contains(QStringLiteral("T5 ("))); // not ticked
        QCOMPARE(readout->text().count(QStringLiteral("<span")), 6);

        chart()->setFocus();
        QTest::keyClick(chart(), Qt::Key_Right);
        QCOMPARE(chart()->cursorTime(), t0 + step);
        QVERIFY(readout->text().contains(QStringLiteral("T1 (°C): 30</span>")));
        QTest::keyClick(chart(), Qt::Key_Right); // no later sample: it stays
        QCOMPARE(chart()->cursorTime(), t0 + step);
        QTest::keyClick(chart(), Qt::Key_Left);
        QCOMPARE(chart()->cursorTime(), t0);
        QTest::keyClick(chart(), Qt::Key_Plus); // the zoom keys still zoom
        QVERIFY(!chart()->following());
        QTest::keyClick(chart(), Qt::Key_Escape);
        QVERIFY(!readout->isVisible());
        QVERIFY(!chart()->cursorTime());
    }

    // The legend from top to bottom, the cursor's readout and the CSV sheet's columns
    // name the series in one order, T7 after T6.
    void legendCursorAndSheet_listTheSeriesInOneOrder()
    {
        QList<QCheckBox*> legend;
        for (int k = 1; k <= LogSeriesCount; ++k) {
            if (!checkBox(k)->isChecked())
                checkBox(k)->click();
            legend << checkBox(k);
        }
        std::sort(legend.begin(), legend.end(), [](QCheckBox* a, QCheckBox* b) { return a->y() < b->y(); });
        QStringList legendNames;
        for (QCheckBox* box : legend)
            legendNames << box->text().section(QStringLiteral(" ("), 0, 0);
        QCOMPARE(legendNames.indexOf(QStringLiteral("T7")), legendNames.indexOf(QStringLiteral("T6")) + 1);

        button("ButtonStart")->click();
        TakeSample(46371.5, ParamValues);
        chart()->seriesChanged();
        const QRect area = chart()->plotArea();
        QTest::mouseMove(chart(), area.center());
        QStringList readoutNames;
        const QRegularExpression name(QStringLiteral("\">([^<(]+) \\("));
        for (auto match = name.globalMatch(chart()->readout()->text()); match.hasNext();)
            readoutNames << match.next().captured(1);
        QCOMPARE(readoutNames, legendNames);

        QStringList sheetNames;
        const QByteArray headerRow = LogSheetText(LogSeries).split('\r').first();
        for (const QByteArray& column : headerRow.split(',').mid(1))
            sheetNames << QString::fromLatin1(column).section(QStringLiteral(" ("), 0, 0).mid(1);
        QCOMPARE(sheetNames, legendNames);
    }

    void blinking_redOnOddTicksWhileLogging_endsPlainWithinATick()
    {
        auto* logging = logChild<QLabel>(QStringLiteral("LabelLogging"));
        const QColor plain = logButtonColour();
        QVERIFY(!logging->isVisible());
        button("ButtonStart")->click();
        QStringList seen;
        for (int tick = 1; tick <= 4; ++tick) {
            if (tick == 4)
                button("ButtonStop")->click();
            Form3->Timer1Timer();
            seen << QStringLiteral("%1%2").arg(logging->isVisible() ? "shown" : "hidden",
                                               logButtonColour() == QColor(Qt::red) ? " red" : "");
        }
        QCOMPARE(seen, (QStringList{"shown red", "hidden", "shown red", "hidden"}));
        QCOMPARE(logButtonColour(), plain);
        QCOMPARE(redPixelsOfLogButton(), 0);
        Form3->Timer1Timer(); // odd, not logging: stays as it is
        QVERIFY(!logging->isVisible());
    }

    // The caption is drawn red, while the button's palette, and with it the style's cached
    // button faces, stays the same through any number of blinks.
    void blinking_drawsTheCaptionRed_withoutChangingTheButtonsPalette()
    {
        const qint64 paletteKey = Form1->BitBtnLog->palette().cacheKey();
        button("ButtonStart")->click();
        Form3->Timer1Timer();
        QCOMPARE(logButtonColour(), QColor(Qt::red));
        QVERIFY(redPixelsOfLogButton() > 20);
        Form3->Timer1Timer();
        QCOMPARE(redPixelsOfLogButton(), 0);
        QCOMPARE(Form1->BitBtnLog->palette().cacheKey(), paletteKey);
    }

    void closingTheMainWindowWhileLogging_asksFirst()
    {
        ScriptedDialogs script;
        button("ButtonStart")->click();
        QVERIFY(!Form1->FormCloseQuery());
        QCOMPARE(script.questions, QStringList{"Warning: Logging active, sure to close application?"});
        button("ButtonStop")->click();
        QVERIFY(Form1->FormCloseQuery());
    }
};

QObject* newRecorderTest() { return new RecorderTest; }

#include "RecorderTest.moc"
