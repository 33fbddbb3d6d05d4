// The visit journal: what appending an entry costs the GUI thread (the line is built,
// sealed and handed to the system; the sync runs on its own thread), and how long
// checking a journal of 10,000 entries takes, finding a unit's last state in it (what an
// arrival and a confirmed name cost: the runs the index names are read), and what a write
// journalled ahead (on the disk before the link sends it) costs. Every tenth entry is an arrival with its
// 200 values, the rest sends of two changes. Usage: bench_journal [entries]
#include "Journal.h"
#include "JournalLine.h"
#include "VisitJournal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

namespace {

JsonMembers entryMembers(int i, bool arrival)
{
    if (arrival) {
        std::array<int32_t, 200> block{};
        for (int k = 0; k < 200; ++k)
            block[k] = (k * 37 + i) % 20000;
        return JsonMembers().numbers("block", block).number("software", 312).number("ioBoard", 104).number("powerOnHours", 12345);
    }
    const QByteArray change =
        JsonMembers().number("id", 1).text("row", "M02.01").text("caption", "Supply air 1").number("before", 5000)
            .number("after", 5010).text("text", QStringLiteral("M02.01 Supply air 1: 5000 m3/h \u2192 5010 m3/h")).object();
    return JsonMembers().raw("changes", JsonArray({change, change})).flag("confirmed", true);
}

void report(const char* what, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    std::printf("append on the GUI thread, %s: median %.3f ms, 99th percentile %.3f ms, max %.3f ms\n", what,
                ms[ms.size() / 2], ms[ms.size() * 99 / 100], ms.back());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int entries = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("journal.jsonl"));

    std::vector<double> appendMs;
    {
        Journal journal(path);
        journal.open();
        for (int i = 0; i < entries; ++i) {
            const JsonMembers members = entryMembers(i, i % 10 == 0);
            QElapsedTimer timer;
            timer.start();
            if (!journal.append(i % 10 == 0 ? "arrival" : "send", members))
                return 1;
            appendMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        journal.waitSynced();
    }
    report("back to back (a sync always running)", appendMs);

    // As a visit writes: an entry now and then, each sync done before the next line.
    appendMs.clear();
    {
        Journal journal(folder.filePath(QStringLiteral("spaced.jsonl")));
        journal.open();
        for (int i = 0; i < 200; ++i) {
            const JsonMembers members = entryMembers(i, i % 10 == 0);
            QElapsedTimer timer;
            timer.start();
            if (!journal.append("send", members))
                return 1;
            appendMs.push_back(double(timer.nsecsElapsed()) / 1e6);
            QThread::msleep(20);
        }
    }
    report("200 entries 20 ms apart", appendMs);

    // A write of a "Send" journalled ahead: the link sends nothing before it is on the disk.
    appendMs.clear();
    {
        Journal journal(folder.filePath(QStringLiteral("ahead.jsonl")));
        journal.open();
        for (int i = 0; i < 200; ++i) {
            const JsonMembers members = entryMembers(i, false);
            QElapsedTimer timer;
            timer.start();
            if (!journal.appendOnDisk("write", members))
                return 1;
            appendMs.push_back(double(timer.nsecsElapsed()) / 1e6);
            QThread::msleep(20);
        }
    }
    report("a write ahead, on the disk when it returns, 200 entries 20 ms apart", appendMs);

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray bytes = file.readAll();
    QElapsedTimer timer;
    timer.start();
    const ChainCheck check = CheckChain(bytes);
    const double verifyMs = double(timer.nsecsElapsed()) / 1e6;
    if (!check.holds() || check.entries != entries)
        return 1;
    std::printf("verify %lld entries (%.1f MiB): %.0f ms\n", static_cast<long long>(check.entries),
                double(bytes.size()) / (1 << 20), verifyMs);

    Journal journal(path);
    journal.open();
    timer.start();
    const bool found = LastKnownState(EntriesOfUnitBefore(journal, QStringLiteral("AHU-3"), journal.count() + 1),
                                      QStringLiteral("AHU-3")).has_value();
    std::printf("last state of a unit that the journal does not name, from its index of %lld entries: %.2f ms\n",
                static_cast<long long>(journal.count()), double(timer.nsecsElapsed()) / 1e6);
    return found ? 1 : 0;
}
