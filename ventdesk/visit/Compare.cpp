/*
 * Builds the sides of a comparison and works on the rows between two of them. Each side copies a
 * control block into a CompareSide, from the controller's values, the factory values, a controls
 * file or a journal entry. CompareRows() turns two sides into SettingChange rows, in which
 * "before" is the left side and "after" the right. CompareSheet() and FillWorkingValues() take
 * those rows, so the order of the sides given to CompareRows() decides what their left and right
 * mean.
 */
#include "Compare.h"

#include "ControlsFile.h"
#include "FormatValue.h"
#include "ParamTable.h"

#include <QFileInfo>
#include <QJsonObject>

namespace {

bool isControl(int id) { return id < ValuesPerBlock; }

// Text of the sheet: what the table shows, in the export's code page; a double quote
// (only a name typed by the engineer can hold one) becomes two.
QByteArray sheetField(const QByteArray& text) { return '"' + QByteArray(text).replace('"', "\"\"") + '"'; }

// A row with a negative tableRow has no entry in ParamTable and gives its plain number, so 42
// becomes "42". Other rows go through FormatValue(), whose result stands in the shared
// FormatBuffer; it is copied out here before the next call overwrites it.
QByteArray valueBytes(const SettingChange& row, int32_t value)
{
    if (row.tableRow < 0)
        return QByteArray::number(value);
    FormatValue(row.tableRow, value);
    return QByteArray(FormatBuffer).trimmed();
}

} // namespace

std::optional<CompareSide> ControllerSide()
{
    if (ControlBlockKnown == 0)
        return std::nullopt;
    CompareSide side{QStringLiteral("Controller now"), {}, true, false};
    // The side is a snapshot: a later change of DeviceValues shows up once ControllerSide() is
    // called again.
    std::copy(DeviceValues, DeviceValues + ValuesPerBlock, side.values.begin());
    return side;
}

CompareSide FactorySide()
{
    CompareSide side{QStringLiteral("Factory values"), {}, false, false};
    const std::vector<int32_t> factory = FactoryValues();
    std::copy(factory.begin(), factory.end(), side.values.begin());
    return side;
}

std::optional<CompareSide> FileSide(const QString& path)
{
    CompareSide side{QStringLiteral("File %1").arg(QFileInfo(path).fileName()), {}, false, true};
    // The file is read straight into the side's values; on any result but Loaded the whole side is
    // dropped, with whatever was put in it.
    if (LoadControlsFile(path, side.values.data()) != FileLoad::Loaded)
        return std::nullopt;
    return side;
}

QList<CompareSide> JournalSides(const QList<QJsonObject>& entries)
{
    QList<CompareSide> sides;
    // Walks backwards, since the entries come oldest first and the list offers the newest first.
    for (auto at = entries.crbegin(); at != entries.crend(); ++at) {
        const QJsonObject& entry = *at;
        const QString kind = entry.value(QLatin1String("kind")).toString();
        if (kind != QLatin1String("arrival") && kind != QLatin1String("departure"))
            continue;
        const QDateTime time =
            QDateTime::fromString(entry.value(QLatin1String("time")).toString(), Qt::ISODateWithMs).toLocalTime();
        QString name = QStringLiteral("%1 %2").arg(kind == QLatin1String("arrival") ? QStringLiteral("Arrival") : QStringLiteral("Departure"),
                                                   time.toString(QStringLiteral("dd-MM-yyyy HH:mm")));
        const QString unit = entry.value(QLatin1String("unit")).toString();
        if (!unit.isEmpty())
            name += QLatin1Char(' ') + unit;
        sides << CompareSide{name, EntryBlock(entry), false, false};
    }
    return sides;
}

std::vector<SettingChange> CompareRows(const CompareSide& left, const CompareSide& right, bool everyRow,
                                       const QString& filter)
{
    std::vector<SettingChange> rows = SettingChanges(left.values.data(), right.values.data(), isControl, everyRow);
    if (filter.trimmed().isEmpty())
        return rows;
    const QString wanted = filter.trimmed();
    // The predicate returns true for a row to remove: one match among the four texts keeps the
    // row.
    std::erase_if(rows, [&](const SettingChange& row) {
        for (const QString* text : {&row.row, &row.caption, &row.beforeText, &row.afterText})
            if (text->contains(wanted, Qt::CaseInsensitive))
                return false;
        return true;
    });
    return rows;
}

QByteArray CompareSheet(const std::vector<SettingChange>& rows, const QString& leftName, const QString& rightName)
{
    QByteArray sheet = sheetField("Row") + ',' + sheetField("Caption") + ',' + sheetField(leftName.toLatin1()) + ',' +
                       sheetField(rightName.toLatin1()) + "\r\n";
    for (const SettingChange& row : rows) {
        // A table row is named by menu and item, each padded to two digits: menu 2, item 1 gives
        // M02-01. Without a table row, the row's own text stands in and the caption stays empty.
        const QByteArray code = row.tableRow < 0 ? row.row.toLatin1()
                                                 : QByteArray("M") + QByteArray::number(ParamTable[row.tableRow].menu).rightJustified(2, '0') +
                                                       '-' + QByteArray::number(ParamTable[row.tableRow].item).rightJustified(2, '0');
        const QByteArray name = row.tableRow < 0 ? QByteArray() : QByteArray(ParamTable[row.tableRow].name);
        sheet += sheetField(code) + ',' + sheetField(name) + ',' + sheetField(valueBytes(row, row.before)) + ',' +
                 sheetField(valueBytes(row, row.after)) + "\r\n";
    }
    return sheet;
}

int FillWorkingValues(const std::vector<SettingChange>& rows, bool takeLeft)
{
    int filled = 0;
    for (const SettingChange& row : rows) {
        const int32_t value = takeLeft ? row.before : row.after;
        // Ids outside the control block are passed over, and so are values that already agree, so
        // the count tells real changes: of three rows, one of them already equal, two are counted.
        if (!isControl(row.id) || ParamValues[row.id] == value)
            continue;
        ParamValues[row.id] = value;
        ++filled;
    }
    return filled;
}
