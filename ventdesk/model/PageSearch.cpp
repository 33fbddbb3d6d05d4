/*
 * Finds page rows by caption, by the text of their working value or by whether a send would change
 * them. The query is tried as typed and also with its menu number padded, and the result holds
 * indices into PageRows() in ascending order.
 */
#include "PageSearch.h"

#include "ChangeList.h"
#include "PageRows.h"
#include "ValueStore.h"

#include <QRegularExpression>
#include <bitset>

namespace {

// "M4" and "m4.1" as the captions write them: "M04", "M04.01".
QString withMenuDigits(const QString& query)
{
    // Anchored at both ends: "m4.1" becomes "M04.01", while "M4." and "M123" are searched as
    // typed.
    static const QRegularExpression menuNumber(QStringLiteral("^[Mm](\\d{1,2})(?:\\.(\\d{1,2}))?$"));
    const QRegularExpressionMatch match = menuNumber.match(query);
    if (!match.hasMatch())
        return query;
    QString text = QStringLiteral("M%1").arg(match.captured(1).toInt(), 2, 10, QLatin1Char('0'));
    if (match.hasCaptured(2))
        text += QStringLiteral(".%1").arg(match.captured(2).toInt(), 2, 10, QLatin1Char('0'));
    return text;
}

} // namespace

std::vector<int> SearchPageRows(const QString& query, bool changedOnly)
{
    const QString wanted = query.trimmed();
    const QString menuNumber = withMenuDigits(wanted); // "M1" finds M01 and M10 to M13 alike
    std::vector<int> found;
    if (wanted.isEmpty() && !changedOnly)
        return found;
    // Marked by id, because PendingSendChanges lists an id once even where several rows show it;
    // each of those rows is then found.
    std::bitset<ParamIdCount> changed;
    if (changedOnly)
        for (const SettingChange& change : PendingSendChanges())
            changed[change.id] = true;
    const auto rows = PageRows();
    for (int k = 0; k < int(rows.size()); ++k) {
        const PageRow& row = rows[k];
        if (changedOnly && (row.id < 0 || row.id >= ParamIdCount || !changed[row.id]))
            continue;
        const QString caption = RowCaption(row.tableRow, 1);
        // The wanted text can be empty here only with changedOnly, and then each row that passed
        // the test above is found.
        if (wanted.isEmpty() || caption.contains(wanted, Qt::CaseInsensitive) ||
            caption.contains(menuNumber, Qt::CaseInsensitive) ||
            RowLineText(row.tableRow, ParamValues[row.id]).contains(wanted, Qt::CaseInsensitive))
            found.push_back(k);
    }
    return found;
}
