#include "VisitReport.h"

#include "ChangeList.h"
#include "Cp1252.h"
#include "FileAccess.h"
#include "FormatValue.h"
#include "Graphs.h"
#include "PageRows.h"
#include "ParamIds.h"
#include "ParamTable.h"
#include "VisitJournal.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>
#include <functional>
#include <map>
#include <optional>

namespace {

const QString TimeFormat = QStringLiteral("dd-MM-yyyy HH:mm");

QDateTime entryTime(const QJsonObject& entry)
{
    return QDateTime::fromString(entry.value(QLatin1String("time")).toString(), Qt::ISODateWithMs).toLocalTime();
}

QString kindOf(const QJsonObject& entry) { return entry.value(QLatin1String("kind")).toString(); }

QString outcomeOf(const QJsonObject& send)
{
    if (send.value(QLatin1String("confirmed")).toBool())
        return QStringLiteral("confirmed");
    return send.contains(QLatin1String("echo")) ? QStringLiteral("NOT confirmed") : QStringLiteral("sent, no echo");
}

bool isControl(int id) { return id < ValuesPerBlock; }

QString unitOf(const ParamRow& row)
{
    return row.format >= 0 ? Cp1252::toUnicode(row.unitOrList).trimmed() : QString();
}

QString valueText(int tableRow, std::optional<int32_t> value)
{
    return value ? RowLineText(tableRow, *value) : QString();
}

// The settings sheet's rows: every control a page shows, once.
QList<QStringList> settingRows(const std::optional<IdValues>& arrival, const std::optional<IdValues>& departure,
                               const std::map<int, QDateTime>& changedAt)
{
    const std::vector<int32_t> factory = FactoryValues();
    QList<QStringList> rows;
    std::vector<bool> listed(ValuesPerBlock, false);
    for (const PageRow& pageRow : PageRows()) {
        if (pageRow.id < 0 || pageRow.id >= ValuesPerBlock || listed[pageRow.id])
            continue;
        listed[pageRow.id] = true;
        const ParamRow& row = ParamTable[pageRow.tableRow];
        const auto changed = changedAt.find(pageRow.id);
        rows << QStringList{QStringLiteral("M%1-%2").arg(row.menu, 2, 10, QLatin1Char('0')).arg(row.item, 2, 10, QLatin1Char('0')),
                            Cp1252::toUnicode(row.name),
                            unitOf(row),
                            RowLineText(pageRow.tableRow, factory[pageRow.id]),
                            valueText(pageRow.tableRow, arrival ? std::optional((*arrival)[pageRow.id]) : std::nullopt),
                            valueText(pageRow.tableRow, departure ? std::optional((*departure)[pageRow.id]) : std::nullopt),
                            changed == changedAt.end() ? QString() : changed->second.toString(TimeFormat)};
    }
    return rows;
}

QString escaped(const QString& text) { return text.toHtmlEscaped(); }

QString listHtml(const QStringList& items, const QString& none)
{
    if (items.isEmpty())
        return QStringLiteral("<p class=\"none\">%1</p>\n").arg(escaped(none));
    QString html = QStringLiteral("<ul>\n");
    for (const QString& item : items)
        html += QStringLiteral("<li>%1</li>\n").arg(escaped(item));
    return html + QStringLiteral("</ul>\n");
}

QByteArray pngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString footerText(const ReportContent& content)
{
    return QStringLiteral("Journal last hash: %1").arg(QString::fromLatin1(content.lastHash));
}

// The body shared by the HTML file and the PDF; `pictureSource(i)` names picture i.
QString bodyHtml(const ReportContent& content, const std::function<QString(int)>& pictureSource)
{
    QString html;
    html += QStringLiteral("<h1>Visit report%1</h1>\n").arg(content.unit.isEmpty() ? QString() : QStringLiteral(": ") + escaped(content.unit));
    html += QStringLiteral("<table class=\"facts\">\n");
    const std::pair<QString, QString> facts[] = {
        {QStringLiteral("Unit"), content.unit.isEmpty() ? QStringLiteral("(not named)") : content.unit},
        {QStringLiteral("Engineer"), content.engineer.isEmpty() ? QStringLiteral("(not named)") : content.engineer},
        {QStringLiteral("Program"), content.version},
        {QStringLiteral("Start"), content.start.toString(TimeFormat)},
        {QStringLiteral("End"), content.end.toString(TimeFormat)},
        {QStringLiteral("Software"), content.software},
        {QStringLiteral("I/O board"), content.ioBoard},
        {QStringLiteral("Power-on hours"), content.powerOnHours},
    };
    for (const auto& [name, value] : facts)
        html += QStringLiteral("<tr><th>%1</th><td>%2</td></tr>\n").arg(escaped(name), escaped(value));
    html += QStringLiteral("</table>\n");

    html += QStringLiteral("<h2>Changes made during the visit</h2>\n");
    if (content.changes.isEmpty()) {
        html += QStringLiteral("<p class=\"none\">No setting was written.</p>\n");
    } else {
        html += QStringLiteral("<table class=\"grid\"><tr><th>Time</th><th>Change</th><th>Controller</th></tr>\n");
        for (const ReportChange& change : content.changes)
            html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td></tr>\n")
                        .arg(change.time.toString(QStringLiteral("HH:mm:ss")), escaped(change.text), escaped(change.outcome));
        html += QStringLiteral("</table>\n");
    }
    html += QStringLiteral("<h2>Since the last visit</h2>\n<p>%1</p>\n").arg(escaped(content.sinceTitle));
    if (!content.sinceChanges.isEmpty())
        html += listHtml(content.sinceChanges, {});
    html += QStringLiteral("<h2>Settings that differ from the factory values at departure</h2>\n");
    html += listHtml(content.fromFactory, QStringLiteral("None, or the settings at departure are not known."));
    html += QStringLiteral("<h2>Failure history</h2>\n") + listHtml(content.failures, QStringLiteral("None."));
    QStringList notes;
    for (const auto& [time, text] : content.notes)
        notes << QStringLiteral("%1  %2").arg(time.toString(QStringLiteral("HH:mm")), text);
    html += QStringLiteral("<h2>Notes</h2>\n") + listHtml(notes, QStringLiteral("None."));
    // The picture in a paragraph of its own: without one, Qt's rich text puts it in the
    // heading's block, whose lines then all take the picture's height and push the heading down.
    for (int i = 0; i < content.pictures.size(); ++i)
        html += QStringLiteral("<div class=\"picture\" style=\"page-break-before:always\"><h2>%1</h2><p><img src=\"%2\" width=\"%3\" alt=\"%1\"/></p></div>\n")
                    .arg(escaped(content.pictures[i].title), pictureSource(i))
                    .arg(std::min(content.pictures[i].image.width(), 640));
    return html;
}

const char ReportCss[] =
    "body{font-family:Arial,Helvetica,sans-serif;font-size:10pt;color:#000;margin:1.5em}"
    "h1{font-size:16pt;margin:0 0 .5em}h2{font-size:12pt;margin:1.2em 0 .3em;border-bottom:1px solid #888}"
    "table{border-collapse:collapse}th,td{text-align:left;vertical-align:top;padding:2px 8px}"
    "table.grid td,table.grid th{border:1px solid #999}.none{color:#555}"
    "img{max-width:100%}"
    ".footer{margin-top:2em;border-top:1px solid #888;font-size:8pt;color:#333;font-family:monospace}"
    "@page{size:A4;margin:15mm 15mm 20mm}"
    "@media print{body{margin:0}.footer{position:fixed;bottom:0;left:0;right:0;background:#fff}}";

} // namespace

ReportContent GatherReport(const VisitJournal& journal, QList<ReportPicture> pictures)
{
    ReportContent content;
    content.unit = journal.unit();
    content.engineer = journal.engineer();
    content.pictures = std::move(pictures);
    content.lastHash = journal.journal().lastHash();
    const QList<QJsonObject> entries = journal.visitEntries();
    content.start = entries.isEmpty() ? QDateTime::currentDateTime() : entryTime(entries.first());
    content.end = QDateTime::currentDateTime();
    content.software = QString::number(ParamValues[ParamId::SoftwareVersion]);
    content.ioBoard = QString::number(ParamValues[ParamId::IoBoardVersion]);
    content.powerOnHours = QString::number(ParamValues[ParamId::PowerOnTime]);

    std::optional<IdValues> arrival;
    std::optional<IdValues> departure;
    std::map<int, QDateTime> changedAt;
    for (const QJsonObject& entry : entries) {
        const QString kind = kindOf(entry);
        if (kind == QLatin1String("start")) {
            content.version = entry.value(QLatin1String("version")).toString();
        } else if (kind == QLatin1String("arrival")) {
            if (!arrival)
                arrival = EntryBlock(entry);
            content.software = QString::number(entry.value(QLatin1String("software")).toInt());
            content.ioBoard = QString::number(entry.value(QLatin1String("ioBoard")).toInt());
        } else if (kind == QLatin1String("departure")) {
            departure = EntryBlock(entry);
            content.end = entryTime(entry);
        } else if (kind == QLatin1String("note")) {
            content.notes << std::pair(entryTime(entry), entry.value(QLatin1String("text")).toString());
        } else if (kind == QLatin1String("send")) {
            const bool confirmed = entry.value(QLatin1String("confirmed")).toBool();
            for (const QJsonValue& value : entry.value(QLatin1String("changes")).toArray()) {
                const QJsonObject change = value.toObject();
                content.changes << ReportChange{entryTime(entry), change.value(QLatin1String("text")).toString(), outcomeOf(entry)};
                if (confirmed)
                    changedAt[change.value(QLatin1String("id")).toInt()] = entryTime(entry);
            }
        }
    }
    // Before the engineer ends the visit, what the controller holds now stands for the departure.
    if (!departure && arrival && ControlBlockKnown != 0) {
        departure.emplace();
        std::copy(DeviceValues, DeviceValues + ValuesPerBlock, departure->begin());
    }
    if (const std::optional<SinceLastVisit>& since = journal.sinceLastVisit()) {
        content.sinceTitle = since->text();
        for (const SettingChange& change : since->changes)
            content.sinceChanges << change.text;
    } else {
        content.sinceTitle = QStringLiteral("No earlier departure of this unit in the journal.");
    }
    if (departure) {
        const std::vector<int32_t> factory = FactoryValues();
        IdValues factoryBlock{};
        std::copy(factory.begin(), factory.end(), factoryBlock.begin());
        for (const SettingChange& change : SettingChanges(factoryBlock.data(), departure->data(), isControl))
            content.fromFactory << change.text;
    }
    for (const int id : ParamId::FailureHistory)
        for (const PageRow& row : PageRows())
            if (row.id == id) {
                content.failures << QStringLiteral("%1: %2").arg(RowCaption(row.tableRow, 1), RowLineText(row.tableRow, ParamValues[id]));
                break;
            }
    content.settings = settingRows(arrival, departure, changedAt);
    return content;
}

QByteArray ReportHtml(const ReportContent& content)
{
    QString html = QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"/>\n<title>Visit report %1</title>\n<style>%2</style>\n</head><body>\n")
                       .arg(escaped(content.unit), QLatin1String(ReportCss));
    html += bodyHtml(content, [&content](int i) {
        return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(pngOf(content.pictures[i].image).toBase64());
    });
    html += QStringLiteral("<div class=\"footer\">%1</div>\n</body></html>\n").arg(escaped(footerText(content)));
    return html.toUtf8();
}

QByteArray ReportPdf(const ReportContent& content)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        writer.setResolution(96);
        writer.setTitle(QStringLiteral("Visit report %1").arg(content.unit));
        writer.setCreator(content.version);

        QTextDocument document;
        document.documentLayout()->setPaintDevice(&writer);
        document.setDefaultStyleSheet(QStringLiteral("h1{font-size:16pt} h2{font-size:12pt} th{text-align:left}"));
        QFont font(QStringLiteral("Arial"));
        font.setPointSizeF(9);
        document.setDefaultFont(font);
        for (int i = 0; i < content.pictures.size(); ++i)
            document.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("picture%1").arg(i)), content.pictures[i].image);
        document.setHtml(QStringLiteral("<html><body>") +
                         bodyHtml(content, [](int i) { return QStringLiteral("picture%1").arg(i); }) +
                         QStringLiteral("</body></html>"));

        const QRect page = writer.pageLayout().paintRectPixels(writer.resolution());
        const int footerHeight = 40;
        const QSizeF body(page.width(), page.height() - footerHeight);
        document.setPageSize(body);
        const int pages = document.pageCount();
        QPainter painter(&writer);
        QFont footerFont(QStringLiteral("DejaVu Sans Mono"));
        footerFont.setPointSizeF(6.5);
        for (int i = 0; i < pages; ++i) {
            if (i > 0)
                writer.newPage();
            painter.save();
            painter.translate(0, -i * body.height());
            document.drawContents(&painter, QRectF(QPointF(0, i * body.height()), body));
            painter.restore();
            painter.setFont(footerFont);
            painter.setPen(Qt::black);
            const QRectF footer(0, page.height() - footerHeight + 8, page.width(), footerHeight - 8);
            painter.drawLine(footer.topLeft(), footer.topRight());
            painter.drawText(footer, Qt::AlignLeft | Qt::AlignVCenter, footerText(content));
            painter.drawText(footer, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages));
        }
    }
    return bytes;
}

QByteArray ReportSheet(const ReportContent& content)
{
    auto field = [](const QString& text) { return '"' + text.toLatin1().replace('"', "\"\"") + '"'; };
    QByteArray sheet;
    const QStringList header{QStringLiteral("Row"), QStringLiteral("Caption"), QStringLiteral("Unit"), QStringLiteral("Factory"),
                             QStringLiteral("Arrival"), QStringLiteral("Departure"), QStringLiteral("Changed at")};
    for (const QStringList& row : QList<QStringList>{header} + content.settings) {
        QList<QByteArray> fields;
        for (const QString& text : row)
            fields << field(text);
        sheet += fields.join(',') + "\r\n";
    }
    return sheet;
}

QStringList ReportPaths(const QString& chosen)
{
    // Only the report's own extensions are taken off: "visit.2026-12-15" keeps its date.
    const QFileInfo info(chosen);
    const QStringList own{QStringLiteral("html"), QStringLiteral("htm"), QStringLiteral("pdf"), QStringLiteral("csv")};
    const bool typedOwn = own.contains(info.suffix(), Qt::CaseInsensitive);
    const QString stem = info.dir().filePath(typedOwn ? info.completeBaseName() : info.fileName());
    return {stem + QStringLiteral(".html"), stem + QStringLiteral(".pdf"), stem + QStringLiteral(".csv")};
}

bool WriteVisitReport(const QString& chosen, const ReportContent& content)
{
    const QStringList paths = ReportPaths(chosen);
    bool written = WriteFileSafely(paths[0], ReportHtml(content));
    written = WriteFileSafely(paths[1], ReportPdf(content)) && written;
    written = WriteFileSafely(paths[2], ReportSheet(content)) && written;
    return written;
}

QList<ReportPicture> GraphPictures()
{
    const QString titles[] = {QStringLiteral("M2 Ventilation"), QStringLiteral("M10 Heatline"), QStringLiteral("M60 Time clock"),
                              QStringLiteral("M70 Filters")};
    QList<ReportPicture> pictures;
    for (int tab = 0; tab < 4; ++tab) {
        QImage image(GraphWidth, GraphHeight, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        DrawGraphOfTab(painter, tab, StoreGraphValues());
        painter.end();
        pictures << ReportPicture{titles[tab], image};
    }
    return pictures;
}
