// Start-up time of ventdesk: from process start to the main window's first paint.
// Runs itself as a child process several times (the child does what ventdesk's
// main does) and prints the median. Usage: bench_startup [runs]
#include "AppStart.h"
#include "MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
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

// Prints the monotonic clock at the main window's first paint, then ends.
class FirstPaint final : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !done) {
            done = true;
            std::printf("%lld\n", monotonicNs());
            std::fflush(stdout);
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        }
        return false;
    }
    bool done = false;
};

int child(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QLatin1String(ApplicationTitle));
    CreateForms();
    FirstPaint watcher;
    Form1->installEventFilter(&watcher);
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
        QProcess process;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        const long long started = monotonicNs();
        process.start(QString::fromLocal8Bit(argv[0]), {QStringLiteral("--child")});
        if (!process.waitForFinished(30000)) {
            std::fprintf(stderr, "child did not finish\n");
            return 1;
        }
        const long long shown = process.readAllStandardOutput().trimmed().toLongLong();
        ms.push_back((shown - started) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("ventdesk start-up to main window shown: median %.1f ms over %d runs (min %.1f, max %.1f)\n",
                ms[ms.size() / 2], runs, ms.front(), ms.back());
    return 0;
}
