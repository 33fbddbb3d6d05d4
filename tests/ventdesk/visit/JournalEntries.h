/*
 * Builds a visit's journal entries as JSON objects in memory, for tests to read back as visits.
 * Calls chain, and each kind of entry goes through add, which numbers and times it by its place in
 * the list, so the order of calls is the order of the story. The list is public: a test can still
 * change the last entry's run or time.
 */
#pragma once
#include "ChangeList.h"
#include "ParamIds.h"
#include "VisitJournal.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QTimeZone>
#include <initializer_list>
#include <utility>

// Journal entries as a journal's lines parse, made by hand: a visit's story in a few lines.
class Entries {
public:
    // Minutes after 15-12-2026 10:00 UTC, one more for each entry.
    QList<QJsonObject> list;

    Entries& add(const char* kind, QJsonObject members = {})
    {
        // Counted before the append: the third entry gets seq 3 and the time 10:02. After a
        // removeLast, the next entry takes the same number and time again.
        members.insert(QStringLiteral("seq"), list.size() + 1);
        members.insert(QStringLiteral("time"), QDateTime(QDate(2026, 12, 15), QTime(10, 0), Qt::UTC)
                                                   .addSecs(60 * list.size())
                                                   .toString(Qt::ISODateWithMs));
        members.insert(QStringLiteral("kind"), QLatin1String(kind));
        list << members;
        return *this;
    }
    Entries& start() { return add("start", {{"version", "Ventrova XL Control Center v3.04"}}); }
    Entries& arrival(const IdValues& block, const QString& unit = {}, int hours = 1000)
    {
        QJsonObject members{{"block", blockJson(block)}, {"software", 304}, {"ioBoard", 112}, {"powerOnHours", hours}};
        // Without a name the member is left out, not written as an empty string.
        if (!unit.isEmpty())
            members.insert(QStringLiteral("unit"), unit);
        return add("arrival", members);
    }
    // A write of one control, from `before` to `after`; `echo` as the journal keeps it.
    Entries& send(int id, int32_t before, int32_t after, bool confirmed, const QJsonValue& echo = QJsonValue::Undefined)
    {
        QJsonObject change{{"id", id}, {"row", "M02.01"}, {"caption", "Supply air 1"}, {"before", before}, {"after", after},
                           {"text", QStringLiteral("M02.01 Supply air 1: %1 m3/h \u2192 %2 m3/h").arg(before).arg(after)}};
        QJsonObject members{{"changes", QJsonArray{change}}, {"confirmed", confirmed}};
        // Undefined leaves the member out, while Null is kept as a JSON null: two different
        // entries.
        if (!echo.isUndefined())
            members.insert(QStringLiteral("echo"), echo);
        return add("send", members);
    }
    Entries& note(const QString& text) { return add("note", {{"text", text}}); }
    Entries& unit(const QString& name) { return add("unit", {{"unit", name}, {"previous", ""}}); }
    Entries& departure(const IdValues& block, const QString& unit = {}, int hours = 1000)
    {
        QJsonObject members{{"block", blockJson(block)}, {"powerOnHours", hours}, {"changes", QJsonArray{}}};
        if (!unit.isEmpty())
            members.insert(QStringLiteral("unit"), unit);
        return add("departure", members);
    }

    static QJsonArray blockJson(const IdValues& block)
    {
        QJsonArray values;
        // A value's place in the array is its id.
        for (int id = 0; id < ValuesPerBlock; ++id)
            values.append(block[static_cast<size_t>(id)]);
        return values;
    }
};

// The factory values with `changes` made.
inline IdValues factoryBlock(std::initializer_list<std::pair<int, int32_t>> changes = {})
{
    // Zeroed first, so an id beyond the factory list holds 0. The copy has no bounds check: the
    // list must fit the block.
    IdValues block{};
    const std::vector<int32_t> factory = FactoryValues();
    std::copy(factory.begin(), factory.end(), block.begin());
    // Ids must lie within the block; for a repeated id the last value wins.
    for (const auto& [id, value] : changes)
        block[static_cast<size_t>(id)] = value;
    return block;
}
