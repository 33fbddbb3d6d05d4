// The Log window's chart at full data (14 series × 10001 points, a 1000 × 600 chart):
// adding one sample with its repaint, drawing every line again with markers off and
// on, repainting from the plot's image, one zoom step, the cursor's readout on a mouse
// move, loading a full log file and painting it, and exporting it as a CSV sheet;
// medians in ms, then the peak memory. With --shots DIR it also saves pictures of the
// window: a live run, a loaded full log, markers on, zoomed in (run it under Xvfb for
// the real window system).
// Usage: bench_log_chart [repetitions] [--shots DIR]
#include "DateTimeSerial.h"
#include "LogChart.h"
#include "LogWindow.h"
#include "ScriptedDialogs.h"
#include "ValueStore.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <ctime>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr double TwoSeconds = 2 / 86400.0;

// Values like a unit's over a day: slow swings, a little noise, fans and valves stepping.
void fillValues(int sample)
{
    const double t = sample / 1800.0;
    const auto at = [](int id) -> int32_t& { return ParamValues[id]; };
    at(256) = static_cast<int32_t>(50 + 60 * std::sin(t) + sample % 7);
    at(257) = static_cast<int32_t>(180 + 20 * std::sin(t + 0.5) + sample % 5);
    at(258) = static_cast<int32_t>(215 + 10 * std::sin(t * 0.7) + sample % 3);
    at(259) = static_cast<int32_t>(90 + 50 * std::sin(t + 1) + sample % 4);
    at(260) = static_cast<int32_t>(120 + 30 * std::cos(t));
    at(261) = static_cast<int32_t>(200 + 15 * std::cos(t * 2));
    at(273) = (sample / 1200) % 3 == 0 ? 300 : 450 + sample % 11;
    at(274) = (sample / 1200) % 3 == 0 ? 280 : 430 + sample % 13;
    at(276) = static_cast<int32_t>(5000 + 4000 * std::sin(t * 1.3));
    at(297) = static_cast<int32_t>(std::max(0.0, 600 * std::sin(t - 1)));
    at(298) = static_cast<int32_t>(std::max(0.0, -600 * std::sin(t - 1)));
    at(300) = at(273) * 1000 / 600;
    at(301) = at(274) * 1000 / 600;
    at(323) = at(256) + 15;
}

// Samples every 2 s up to now, so that a sample the recorder takes next comes last.
void record(int samples)
{
    ClearLogPoints();
    const double start = CurrentDateTimeSerial() - samples * TwoSeconds;
    for (int i = 0; i < samples; ++i) {
        fillValues(i);
        TakeSample(start + i * TwoSeconds, ParamValues);
    }
}

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Medians of the wall-clock time and of the CPU time of this thread, which other
// programs on a busy machine disturb less.
struct Timing {
    double wallMs;
    double cpuMs;
};

Timing median(int repetitions, const std::function<void()>& prepare, const std::function<void()>& measured)
{
    std::vector<double> wall;
    std::vector<double> cpu;
    for (int i = 0; i < repetitions; ++i) {
        prepare();
        QElapsedTimer timer;
        const double cpuStart = threadCpuMs();
        timer.start();
        measured();
        wall.push_back(timer.nsecsElapsed() / 1e6);
        cpu.push_back(threadCpuMs() - cpuStart);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    return {wall[wall.size() / 2], cpu[cpu.size() / 2]};
}

void print(const char* what, Timing t) { std::printf("  %-34s %7.2f ms  (CPU %6.2f ms)\n", what, t.wallMs, t.cpuMs); }

template <typename T>
T* child(const char* name)
{
    return Form3->findChild<T*>(QLatin1String(name));
}

void shoot(const QString& folder, const char* name)
{
    QApplication::processEvents();
    Form3->grab().save(folder + QLatin1Char('/') + QLatin1String(name));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int shotsAt = static_cast<int>(args.indexOf(QStringLiteral("--shots")));
    const QString shots = shotsAt > 0 && shotsAt + 1 < args.size() ? args[shotsAt + 1] : QString();
    const int repetitions = argc > 1 && shotsAt != 1 ? std::max(3, std::atoi(argv[1])) : 31;

    Form3 = new TForm3;
    Form3->findChild<QTimer*>(QStringLiteral("Timer1"))->stop();
    Form3->show();
    MarkSampleValuesLive(); // as after the first process reply: due samples are taken
    ScriptedDialogs script;
    auto* chart = child<LogChart>("Chart1");
    Form3->resize(Form3->width() + 1000 - chart->width(), Form3->height() + 600 - chart->height());
    QApplication::processEvents();

    if (!shots.isEmpty()) {
        Form3->ButtonStartClick();
        record(180); // six minutes at 2 s
        LogPointCount = 180;
        Form3->Timer1Timer(); // an odd tick: "Logging" shows
        chart->seriesChanged();
        shoot(shots, "log-live-run.png");
        Form3->ButtonStopClick();
        script.answers.push_back(true); // the next Start clears this run, which was not saved
    }

    for (int k = 1; k <= LogSeriesCount; ++k) // the worst case: every series shown
        child<QCheckBox>(qPrintable(QStringLiteral("CheckBox%1").arg(k)))->setChecked(true);
    Form3->CheckBoxClick();
    Form3->ButtonStartClick();
    record(LogPointLimit);
    chart->seriesChanged();

    const Timing addSample = median(
        repetitions,
        [] {
            for (ChartSeries& series : LogSeries) {
                series.x.resize(LogPointLimit);
                series.y.resize(LogPointLimit);
            }
            LogPointCount = LogPointLimit - 1; // the next sample is no run's last
            LoggingActive = true;
            SampleCountdown = 0;
            MarkSampleValuesLive(); // a process reply since the sample before: the tick samples
            fillValues(LogPointLimit);
        },
        [chart] {
            Form3->Timer1Timer();
            chart->repaint();
        });
    std::printf("points per series after the last sample: %d\n", LogSeries[0].count());
    // A redraw draws every line again; a repaint (the window uncovered) copies the plot's image.
    const auto redraw = [chart] {
        chart->seriesChanged();
        chart->repaint();
    };
    const Timing repaint = median(repetitions, [] {}, redraw);
    const Timing fromImage = median(repetitions, [] {}, [chart] { chart->repaint(); });
    child<QCheckBox>("CheckBoxLogP")->setChecked(true);
    Form3->CheckBoxClick();
    const Timing repaintMarkers = median(repetitions, [] {}, redraw);
    child<QCheckBox>("CheckBoxLogP")->setChecked(false);
    Form3->CheckBoxClick();
    int step = 0;
    const Timing zoomStep = median(repetitions, [] {}, [chart, &step] {
        if (step++ % 2 == 0)
            Form3->Chart1MouseWheelDown();
        else
            Form3->Chart1MouseWheelUp();
        chart->repaint();
    });
    chart->resetZoom();
    int moves = 0;
    const Timing cursorMove = median(repetitions, [] {}, [chart, &moves] {
        const QRect area = chart->plotArea();
        const QPointF at(area.left() + area.width() * (0.3 + 0.4 * (moves++ % 2)), area.center().y());
        QMouseEvent move(QEvent::MouseMove, at, chart->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(chart, &move);
        QApplication::processEvents(); // paints what the move left dirty: two columns and the readout
    });
    if (!shots.isEmpty()) {
        for (int k = 8; k <= LogSeriesCount; ++k) // a readable few: the default series and T7
            child<QCheckBox>(qPrintable(QStringLiteral("CheckBox%1").arg(k)))->setChecked(k == 14);
        Form3->CheckBoxClick();
        const QRect area = chart->plotArea();
        const QPointF at(area.left() + area.width() * 0.6, area.center().y());
        QMouseEvent move(QEvent::MouseMove, at, chart->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(chart, &move);
        shoot(shots, "log-cursor-readout.png");
    }
    Form3->ButtonStopClick(); // "Load Log" works between runs only

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("full.LOG"));
    script.fileChoices.push_back(path);
    Form3->ButtonSaveClick(); // saved: loading over it asks nothing
    const Timing load = median(
        repetitions, [&script, &path] { script.fileChoices.push_back(path); },
        [chart] {
            Form3->ButtonLoadClick();
            chart->repaint();
        });

    const QString sheet = folder.filePath(QStringLiteral("full.CSV"));
    const Timing exportSheet = median(
        repetitions, [&script, &sheet] { script.fileChoices.push_back(sheet); }, [] { Form3->ButtonExportClick(); });

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("14 series x 10001 points, chart %d x %d, median of %d runs:\n", chart->width(), chart->height(),
                repetitions);
    print("add one sample, with repaint", addSample);
    print("redraw, markers off", repaint);
    print("redraw, markers on", repaintMarkers);
    print("repaint from the plot's image", fromImage);
    print("zoom one step, with repaint", zoomStep);
    print("cursor readout on a mouse move", cursorMove);
    print(qPrintable(QStringLiteral("load a %1-byte log and paint").arg(QFile(path).size())), load);
    print(qPrintable(QStringLiteral("export a %1-byte CSV sheet").arg(QFile(sheet).size())), exportSheet);
    std::printf("  %-34s %7.1f MiB\n", "peak memory", usage.ru_maxrss / 1024.0);

    if (!shots.isEmpty()) {
        for (int k = 1; k <= LogSeriesCount; ++k)
            child<QCheckBox>(qPrintable(QStringLiteral("CheckBox%1").arg(k)))->setChecked(true);
        Form3->CheckBoxClick();
        shoot(shots, "log-loaded-full.png");
        child<QCheckBox>("CheckBoxLogP")->setChecked(true);
        Form3->CheckBoxClick();
        shoot(shots, "log-markers.png");
        for (int i = 0; i < 6; ++i)
            Form3->Chart1MouseWheelDown();
        shoot(shots, "log-zoomed.png");
    }
    delete Form3;
    return 0;
}
