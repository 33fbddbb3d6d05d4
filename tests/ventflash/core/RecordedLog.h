#pragma once
#include "LineLog.h"

#include <QStringList>

// A LineLog that keeps its lines for the test to read.
class RecordedLog final : public LineLog {
public:
    void append(const QString& line) override { lines << line; }
    void deleteLastLine() override
    {
        if (!lines.isEmpty())
            lines.removeLast();
    }

    QStringList lines;
};
