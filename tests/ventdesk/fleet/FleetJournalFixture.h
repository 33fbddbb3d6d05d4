#pragma once
// Journals as a laptop writes them, sealed by the hash rule, for the fleet's tests.
#include "FleetJournals.h"
#include "JournalLine.h"

#include <QFile>

class TestChain {
public:
    // `time` keeps two chains of one test apart: the first line, and so the id, differs.
    explicit TestChain(const QString& engineer, int startMinute = 0) : m_engineer(engineer), m_minute(startMinute) {}

    // A start, then an arrival naming the engineer.
    TestChain& visit(const QString& unit)
    {
        add("start", JsonMembers().text("version", QStringLiteral("test")));
        return add("arrival", JsonMembers().text("unit", unit).text("engineer", m_engineer));
    }
    TestChain& note(const QString& text) { return add("note", JsonMembers().text("text", text)); }
    TestChain& add(const char* kind, const JsonMembers& members)
    {
        const QDateTime time = QDateTime(QDate(2026, 12, 15), QTime(8, 0), Qt::UTC).addSecs(60 * m_minute++);
        const QByteArray line = SealLine(++m_seq, time, kind, members, m_prev);
        m_prev = ExpectedHash(line);
        m_bytes += line + '\n';
        return *this;
    }

    const QByteArray& bytes() const { return m_bytes; }
    QString id() const { return JournalChainId(m_bytes); }
    bool writeTo(const QString& path) const
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(m_bytes) == m_bytes.size();
    }

private:
    QString m_engineer;
    int m_minute;
    int64_t m_seq = 0;
    QByteArray m_prev = ChainStart;
    QByteArray m_bytes;
};

inline QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
