#pragma once
#include <QString>

// One log of the uploader window, line by line: the action log (Memo1) or the
// receive log (Memo2). The window shows them in memos; tests record the lines.
class LineLog {
public:
    virtual ~LineLog() = default;
    virtual void append(const QString& line) = 0;
    // Removes the last line; does nothing when the log is empty.
    virtual void deleteLastLine() = 0;
};
