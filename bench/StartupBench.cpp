// Start-up time of ventdesk: from process start to the main window's first frame on the
// screen, with an empty journal and no settings file (a first start). Runs itself as a
// child process several times (the child does what ventdesk's main does) and prints the
// median. Usage: bench_startup [runs]
#include "AppStart.h"
#include "MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

long long monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// Prints the monotonic clock once the main window's first frame is out, then ends. The
// window's content lies in a scroll area, so the first paint is of one of its widgets;
// the frame goes to the screen in the same pass, so the time is taken when the pass is over.
class FirstFrame final : public QObject {
public:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !done && object->isWidgetType() &&
            static_cast<QWidget*>(object)->window() == Form1) {
            done = true;
            QMetaObject::invokeMethod(
                qApp,
                [] {
                    std::printf("%lld\n", monotonicNs());
                    std::fflush(stdout);
                    QCoreApplication::quit();
                },
                Qt::QueuedConnection);
        }
        return false;
    }
    bool done = false;
};

int child(int argc, char** argv)
{
    PrepareWindowSystem(); // as ventdesk does
    QApplication app(argc, argv);
    QApplication::setApplicationName(QLatin1String(ApplicationTitle));
    FirstFrame watcher;
    app.installEventFilter(&watcher);
    CreateForms();
    Form1->show();
    app.exec();
    DestroyForms();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--child")
        return child(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QTemporaryDir home; // an empty journal and no settings, not the engineer's
        QProcess process;
        auto env = QProcessEnvironment::systemEnvironment();
        if (!env.contains(QStringLiteral("DISPLAY")) && !env.contains(QStringLiteral("QT_QPA_PLATFORM")))
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const long long started = monotonicNs();
        process.start(QString::fromLocal8Bit(argv[0]), {QStringLiteral("--child")});
        if (!process.waitForFinished(30000)) {
            std::fprintf(stderr, "child did not finish\n");
            return 1;
        }
        const long long shown = process.readAllStandardOutput().trimmed().toLongLong();
        if (shown == 0) {
            std::fprintf(stderr, "child showed no frame\n");
            return 1;
        }
        ms.push_back((shown - started) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("ventdesk start-up to the main window's first frame, empty journal: median %.1f ms over %d runs "
                "(min %.1f, max %.1f)\n",
                ms[ms.size() / 2], runs, ms.front(), ms.back());
    return 0;
}
