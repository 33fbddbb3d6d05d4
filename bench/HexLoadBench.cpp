// Load time of a HEX file with 1 MiB of data: ventflash's loader against objcopy
// decoding the same file to binary (process start included). Median of several runs
// of each. Usage: bench_hex_load [runs]
#include "FlashTesting.h"
#include "HexLoader.h"
#include "LineLog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Drops the loader's messages, so that showing them adds nothing to the measured time.
class NoLog final : public LineLog {
public:
    void append(const QString&) override {}
    void deleteLastLine() override {}
};

// Gives up at the first run whose work returns false and returns -1, which no elapsed time can
// equal. The caller must pass at least one run, or there is no middle element to read.
double medianMs(int runs, const std::function<bool()>& work)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!work())
            return -1;
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    // The default 7 runs read index 3, the true middle of the sorted times.
    return ms[ms.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    QTemporaryDir dir;
    const QString hex = dir.filePath(QStringLiteral("1MiB.hex"));
    if (!flashtesting::writeHex(hex, {{0x08000000, flashtesting::randomBytes(1024 * 1024, 1)}})) {
        std::fprintf(stderr, "objcopy could not make the HEX file\n");
        return 1;
    }

    NoLog log;
    // A run counts only if the call succeeds and LoadStatus, read after it, is LoadValid.
    const double loader = medianMs(runs, [&] { return LoadHexFile(hex, log, nullptr) && LoadStatus == LoadValid; });
    const QString binary = dir.filePath(QStringLiteral("out.bin"));
    const double objcopy = medianMs(runs, [&] {
        // execute waits for the process to end and returns its exit code, or a negative value if
        // it cannot start or crashes, so that too counts as a failed run.
        return QProcess::execute(QStringLiteral("objcopy"), {QStringLiteral("-I"), QStringLiteral("ihex"),
                                                             QStringLiteral("-O"), QStringLiteral("binary"), hex, binary}) == 0;
    });
    // Leaving here keeps a -1 out of the ratio below.
    if (loader < 0 || objcopy < 0) {
        std::fprintf(stderr, "a load failed\n");
        return 1;
    }
    std::printf("HEX file with 1 MiB of data (%lld bytes), median of %d runs:\n", QFileInfo(hex).size(), runs);
    // A ratio above 1 means the loader is slower: 30 ms against 20 ms prints 1.50.
    std::printf("  ventflash loader  %8.1f ms\n  objcopy to binary %8.1f ms\n  ratio             %8.2f\n", loader,
                objcopy, loader / objcopy);
    return 0;
}
