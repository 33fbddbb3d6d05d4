// The index kept beside the journal, as a start reads it: an index that decodes answers
// every reader's question without reading beyond its runs, and encodes to what decodes
// to itself again.
#include "FuzzInput.h"
#include "JournalIndex.h"

#include <cstdlib>

namespace {

constexpr qint64 End = 1 << 20;  // the bytes of the journal it may name
constexpr qint64 LastSeq = 5000; // the seq of the journal's last line there

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::optional<JournalIndex> index = JournalIndex::decode(fuzzBytes(data, size), End, LastSeq);
    if (!index)
        return 0;
    for (const QString& unit : index->unitNames())
        for (const qint64 key : index->runsNaming(unit)) {
            const std::optional<JournalRun> run = index->run(key);
            if (!run || run->from < 0 || run->to > End || run->from >= run->to)
                std::abort();
        }
    if (const std::optional<qint64> ended = index->runOfLastEnd(); ended && !index->run(*ended))
        std::abort();
    index->severalRuns();
    if (JournalIndex::decode(index->encode(), End, LastSeq) != index)
        std::abort();
    return 0;
}
