/*
 * Turns one visit of the journal into a report in three forms: an HTML page, a PDF and a CSV
 * sheet. GatherReport comes first: it replays the visit's entries and fills a ReportContent, which
 * the writers then only read. The HTML and the PDF share bodyHtml and differ in how pictures and
 * graphs reach the page; the sheet draws on the settings rows alone. Texts stay plain in
 * ReportContent and are escaped or quoted where they are written out. WriteVisitReport derives the
 * three file names from the chosen one and writes all three.
 */
#include "VisitReport.h"

#include "ChangeList.h"
#include "Cp1252.h"
#include "Dialogs.h"
#include "FileAccess.h"
#include "FormatValue.h"
#include "Graphs.h"
#include "PageRows.h"
#include "ParamIds.h"
#include "ParamTable.h"
#include "SvgPicture.h"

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

namespace {

// Shared by the report's facts and the sheet's "Changed at" column. Case matters to Qt here: MM is
// the month and mm the minutes, so five past nine on 15 December 2026 gives "15-12-2026 09:05".
const QString TimeFormat = QStringLiteral("dd-MM-yyyy HH:mm");

// "confirmed" is looked at first, so a true one wins whether or not an echo stands beside it.
// Without it, the mere presence of "echo" means that the controller answered with something else,
// whatever the echo's value; with neither, nothing came back.
QString outcomeOf(const QJsonObject& send)
{
    if (send.value(QLatin1String("confirmed")).toBool())
        return QStringLiteral("confirmed");
    return send.contains(QLatin1String("echo")) ? QStringLiteral("NOT confirmed") : QStringLiteral("sent, no echo");
}

// A linear search through ParamId::FailureHistory, the same list from which GatherReport fills the
// failures, so a code added there leaves the settings and joins the failures together.
bool isFailureCode(int id) { return std::find(std::begin(ParamId::FailureHistory), std::end(ParamId::FailureHistory), id) != std::end(ParamId::FailureHistory); }

// Settings, that is: the failure history is the controller's record, listed apart.
bool isSetting(int id) { return id < ValuesPerBlock && !isFailureCode(id); }

// The first page row that shows `id`; -1 when none does.
int tableRowOf(int id)
{
    for (const PageRow& row : PageRows())
        if (row.id == id)
            return row.tableRow;
    return -1;
}

// `value` as the page row of `id` writes it ("3.04" for the software).
QString idText(int id, int32_t value)
{
    // An id that no page row shows has no format to follow and comes out as a plain number.
    const int row = tableRowOf(id);
    return row < 0 ? QString::number(value) : RowLineText(row, value);
}

QString unitOf(const ParamRow& row)
{
    // Only a row with a format of 0 or more has a unit in `unitOrList`; for the others, whose
    // values are times, dates or choices, the sheet's Unit column stays empty.
    return row.format >= 0 ? Cp1252::toUnicode(row.unitOrList).trimmed() : QString();
}

QString rowCode(const ParamRow& row)
{
    // Both numbers are padded to two digits: menu 2, item 5 gives "M02-05", and menu 10, item 12
    // gives "M10-12".
    return QStringLiteral("M%1-%2").arg(row.menu, 2, 10, QLatin1Char('0')).arg(row.item, 2, 10, QLatin1Char('0'));
}

// Every control a page shows, once, with the values the journal holds of it.
QList<ReportSetting> settingRows(const VisitRecord& visit, const std::optional<IdValues>& last,
                                 const std::map<int, QDateTime>& changedAt)
{
    const std::vector<int32_t> factory = FactoryValues();
    QList<ReportSetting> rows;
    // Several page rows may show the same id; the first one in PageRows() order gives the setting
    // its table row, and later ones are skipped.
    std::vector<bool> listed(ValuesPerBlock, false);
    for (const PageRow& pageRow : PageRows()) {
        // The range checks must stand before listed[...], as they keep ids outside the block from
        // indexing the vector. The same ids index the factory values and both blocks below, so
        // this one test guards them all.
        if (pageRow.id < 0 || pageRow.id >= ValuesPerBlock || listed[pageRow.id])
            continue;
        listed[pageRow.id] = true;
        const size_t id = static_cast<size_t>(pageRow.id);
        const auto changed = changedAt.find(pageRow.id);
        // A block that was not read gives nullopt rather than zeros, so that the sheet leaves the
        // field empty instead of showing a value nobody read. A null time likewise means that no
        // confirmed write of this id is journalled.
        rows << ReportSetting{pageRow.tableRow, factory[id],
                              visit.arrival ? std::optional((*visit.arrival)[id]) : std::nullopt,
                              last ? std::optional((*last)[id]) : std::nullopt,
                              changed == changedAt.end() ? QDateTime() : changed->second};
    }
    return rows;
}

// The sentence under "Since the last visit". Without a comparison, it names what this visit itself
// lacks before it speaks of earlier ones, since SinceVisitBefore also gives none for a visit with
// no arrival or no unit. `index` must be a valid one; GatherReport has checked it by then.
QString sinceTitleOf(const QList<VisitRecord>& visits, qsizetype index, const std::optional<SinceLastVisit>& since)
{
    if (since)
        return since->text();
    if (!visits[index].arrival)
        return QStringLiteral("The settings were not read during this visit.");
    if (visits[index].unit.isEmpty())
        return QStringLiteral("The unit was not named.");
    return QStringLiteral("No earlier visit of this unit in the journal.");
}

QString escaped(const QString& text) { return text.toHtmlEscaped(); }

// Takes plain text and escapes it here, so callers must not escape it first. `none` is shown only
// for an empty list; callers that have already checked for items pass an empty one.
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
    // The buffer writes straight into `bytes`. An image that cannot be saved, such as a null one,
    // leaves the array empty.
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

QString notReadText() { return QStringLiteral("Not read"); }

// The start, the end or why there is none, and the controller's facts.
QList<std::pair<QString, QString>> factsOf(const ReportContent& content)
{
    // An empty unit or engineer still gets its row, so that the reader sees that the name is
    // missing. The values are plain text; bodyHtml escapes them.
    QList<std::pair<QString, QString>> facts{
        {QStringLiteral("Unit"), content.unit.isEmpty() ? QStringLiteral("(not named)") : content.unit},
        {QStringLiteral("Engineer"), content.engineer.isEmpty() ? QStringLiteral("(not named)") : content.engineer},
        {QStringLiteral("Program"), content.version},
        {QStringLiteral("Start"), content.start.toString(TimeFormat)},
    };
    // The time means something different in each case: the end of an ended visit, the last entry's
    // time of one cut off, and the moment the report was made for an open one. The open visit's
    // row is therefore called "Visit" and not "End".
    switch (content.end) {
    case VisitEnd::Ended: facts << std::pair(QStringLiteral("End"), content.endTime.toString(TimeFormat)); break;
    case VisitEnd::CutOff:
        facts << std::pair(QStringLiteral("End"),
                           QStringLiteral("Not journalled: ventdesk stopped after %1 without ending the visit")
                               .arg(content.endTime.toString(TimeFormat)));
        break;
    case VisitEnd::Open:
        facts << std::pair(QStringLiteral("Visit"),
                           QStringLiteral("Not ended when this report was made, %1").arg(content.endTime.toString(TimeFormat)));
        break;
    }
    // GatherReport leaves these three texts empty when there was no arrival block, which is what
    // "Not read" stands for here.
    facts << std::pair(QStringLiteral("Software at arrival"), content.software.isEmpty() ? notReadText() : content.software)
          << std::pair(QStringLiteral("I/O board at arrival"), content.ioBoard.isEmpty() ? notReadText() : content.ioBoard)
          << std::pair(QStringLiteral("Power-on hours at arrival"),
                       content.powerOnHours.isEmpty() ? notReadText() : content.powerOnHours);
    return facts;
}

QString lastBlockWords(const ReportContent& content)
{
    // Completes the headings of the factory differences and the failure history as well as the
    // graphs' note, so all of them name the same source for the block.
    return content.departed ? QStringLiteral("at departure") : QStringLiteral("as the controller last confirmed them");
}

QString graphsNote(const ReportContent& content)
{
    if (!content.lastBlock)
        return QStringLiteral("No settings of this visit were read: no graphs.");
    return QStringLiteral("Drawn from the settings %1. Measured values (flows, temperatures, the clock, filter "
                          "pressures) are not part of the journal and are not drawn.")
        .arg(lastBlockWords(content));
}

// The body shared by the HTML file and the PDF; `pictureSource(i)` names picture i, and
// `graphs` stands after the graphs' note (the PDF draws them on pages of their own).
QString bodyHtml(const ReportContent& content, const std::function<QString(int)>& pictureSource, const QString& graphs)
{
    QString html;
    html += QStringLiteral("<h1>Visit report%1</h1>\n").arg(content.unit.isEmpty() ? QString() : QStringLiteral(": ") + escaped(content.unit));
    html += QStringLiteral("<table class=\"facts\">\n");
    for (const auto& [name, value] : factsOf(content))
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
    // The whole section is left out when there is nothing unsent. GatherReport does not fill
    // `unsent`, nor `pictures`: they are there only when its caller adds them.
    if (!content.unsent.isEmpty())
        html += QStringLiteral("<h2>Changed and not sent</h2>\n<p>The controller does not hold these working values: they "
                               "were changed in ventdesk and not sent.</p>\n") +
                listHtml(content.unsent, {});
    html += QStringLiteral("<h2>Since the last visit</h2>\n<p>%1</p>\n").arg(escaped(content.sinceTitle));
    if (!content.sinceChanges.isEmpty())
        html += listHtml(content.sinceChanges, {});
    // An empty list has two meanings, which the next two sections keep apart: with a block read it
    // says "None.", without one it says that the values are not known.
    const QString notKnown = QStringLiteral("Not known: no settings of this visit were read.");
    html += QStringLiteral("<h2>Settings that differ from the factory values %1</h2>\n").arg(lastBlockWords(content));
    html += listHtml(content.fromFactory, content.lastBlock ? QStringLiteral("None.") : notKnown);
    html += QStringLiteral("<h2>Failure history %1</h2>\n").arg(lastBlockWords(content)) +
            listHtml(content.failures, content.lastBlock ? QStringLiteral("None.") : notKnown);
    QStringList notes;
    for (const auto& [time, text] : content.notes)
        notes << QStringLiteral("%1  %2").arg(time.toString(QStringLiteral("HH:mm")), text);
    html += QStringLiteral("<h2>Notes</h2>\n") + listHtml(notes, QStringLiteral("None."));
    // The picture in a paragraph of its own: without one, Qt's rich text puts it in the
    // heading's block, whose lines then all take the picture's height and push the heading down.
    for (int i = 0; i < content.pictures.size(); ++i)
        html += QStringLiteral("<div class=\"picture\"><h2>%1</h2><p><img src=\"%2\" width=\"%3\" alt=\"%1\"/></p></div>\n")
                    .arg(escaped(content.pictures[i].title), pictureSource(i))
                    .arg(std::min(content.pictures[i].image.width(), 640));
    // The graphs are appended after arg() has run, so a percent sign in their SVG cannot be taken
    // for a placeholder. The pictures above are shown at most 640 pixels wide: one of 1000 is
    // scaled down to 640, one of 400 keeps its size.
    html += QStringLiteral("<h2>Graphs</h2>\n<p>%1</p>\n").arg(escaped(graphsNote(content))) + graphs;
    return html;
}

GraphValues graphValuesOf(const IdValues& block) { return GraphValues{block, false}; }

// The four graphs as inline SVG, each under its heading.
QString graphsSvg(const ReportContent& content)
{
    // Without a block there is nothing to draw; graphsNote gives the reason in the text, by the
    // same test.
    if (!content.lastBlock)
        return {};
    QString html;
    const QStringList titles = ReportGraphTitles();
    for (int tab = 0; tab < titles.size(); ++tab) {
        SvgPicture picture(QSize(GraphWidth, GraphHeight));
        {
            // The inner braces end the painter before svg() is called below: a picture is complete
            // only once its painter has finished.
            QPainter painter(&picture);
            DrawGraphOfTab(painter, tab, graphValuesOf(*content.lastBlock));
        }
        html += QStringLiteral("<div class=\"graph\"><h3>%1</h3>\n%2\n</div>\n")
                    .arg(escaped(titles[tab]), QString::fromUtf8(picture.svg(titles[tab])));
    }
    return html;
}

// The class names are those that bodyHtml, listHtml, graphsSvg and ReportHtml write, so a class
// renamed there must be renamed here. In print, the fixed footer is repeated at the foot of the
// pages, and break-inside keeps a graph from being split over two.
const char ReportCss[] =
    "body{font-family:Arial,Helvetica,sans-serif;font-size:10pt;color:#000;margin:1.5em}"
    "h1{font-size:16pt;margin:0 0 .5em}h2{font-size:12pt;margin:1.2em 0 .3em;border-bottom:1px solid #888}"
    "h3{font-size:11pt;margin:1em 0 .3em}"
    "table{border-collapse:collapse}th,td{text-align:left;vertical-align:top;padding:2px 8px}"
    "table.grid td,table.grid th{border:1px solid #999}.none{color:#555}"
    "img{max-width:100%}.graph{max-width:700px;break-inside:avoid}"
    ".footer{margin-top:2em;border-top:1px solid #888;font-size:8pt;color:#333;font-family:monospace}"
    "@page{size:A4;margin:15mm 15mm 20mm}"
    "@media print{body{margin:0}.footer{position:fixed;bottom:0;left:0;right:0;background:#fff}}";

// The footer of every PDF page: the hash and the page number.
void drawFooter(QPainter& painter, const QRect& page, int footerHeight, const QString& text, int number, int pages)
{
    QFont footerFont(QStringLiteral("DejaVu Sans Mono"));
    footerFont.setPointSizeF(6.5);
    painter.setFont(footerFont);
    painter.setPen(Qt::black);
    // The text's body ends `footerHeight` above the page's bottom, and the footer starts 8 pixels
    // lower: with a page 1009 pixels high and a footer of 40, the body ends at 969, the line is at
    // 977 and the text has the 32 pixels below it.
    const QRectF footer(0, page.height() - footerHeight + 8, page.width(), footerHeight - 8);
    painter.drawLine(footer.topLeft(), footer.topRight());
    painter.drawText(footer, Qt::AlignLeft | Qt::AlignVCenter, text);
    painter.drawText(footer, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Page %1 of %2").arg(number).arg(pages));
}

constexpr int GraphsPerPage = 2;

// Graph `tab` under its heading at `top`, as wide as the page's body.
void drawGraphOnPage(QPainter& painter, const QRect& page, qreal top, int tab, const QString& title, const IdValues& block)
{
    QFont heading(QStringLiteral("Arial"));
    heading.setPointSizeF(11);
    heading.setBold(true);
    painter.setFont(heading);
    painter.setPen(Qt::black);
    const qreal headingHeight = 28;
    painter.drawText(QRectF(0, top, page.width(), headingHeight), Qt::AlignLeft | Qt::AlignVCenter, title);
    // Shrinks a graph wider than the page and never enlarges one: at a page width of 680, a graph
    // 850 wide would be drawn at 0.8.
    const qreal scale = std::min(1.0, page.width() / qreal(GraphWidth));
    painter.save();
    // Moved before it is scaled, so that the offset counts in page pixels while the clip and the
    // drawing below count in the graph's own. The save and restore around them keep the scale and
    // the clip from the next heading and the footer.
    painter.translate(0, top + headingHeight);
    painter.scale(scale, scale);
    painter.setClipRect(QRect(0, 0, GraphWidth, GraphHeight));
    DrawGraphOfTab(painter, tab, graphValuesOf(block));
    painter.restore();
}

} // namespace

QStringList ReportGraphTitles()
{
    // A title's place in this list is the tab number given to DrawGraphOfTab, so the order must
    // match the tabs there. The HTML and the PDF both take their number of graphs from its size.
    return {QStringLiteral("M2 Ventilation"), QStringLiteral("M10 Heatline"), QStringLiteral("M60 Time clock"),
            QStringLiteral("M70 Filters")};
}

ReportContent GatherReport(const QList<VisitRecord>& visits, qsizetype index, const QByteArray& lastHash, const QDateTime& now)
{
    ReportContent content;
    content.lastHash = lastHash;
    // An index outside the list, such as the -1 of VisitToReport when there is no visit, gives a
    // report with nothing but the hash filled in.
    if (index < 0 || index >= visits.size())
        return content;
    const VisitRecord& visit = visits[index];
    content.unit = visit.unit;
    content.engineer = visit.engineer;
    content.version = visit.version;
    content.start = visit.start;
    content.end = visit.end;
    // An open visit has no end yet, so the time the report is made stands in its place.
    content.endTime = visit.end == VisitEnd::Open ? now : visit.endTime();
    // These numbers belong to the arrival block. Without one they are still zero, and writing them
    // would show zeros as if they had been read.
    if (visit.arrival) {
        content.software = idText(ParamId::SoftwareVersion, visit.software);
        content.ioBoard = idText(ParamId::IoBoardVersion, visit.ioBoard);
        content.powerOnHours = idText(ParamId::PowerOnTime, visit.powerOnHours);
    }
    // The time of the last confirmed write for each id. A write that is not confirmed adds nothing
    // and leaves an earlier time standing.
    std::map<int, QDateTime> changedAt;
    qsizetype lastWrite = -1; // its first row in content.changes
    std::vector<int> lastWriteIds;
    // Gives the answer to every row of the latest send: its rows run from `lastWrite` to the end
    // of the list, as only a send adds rows. Before the first send `lastWrite` is -1 and nothing
    // happens. A second answer to the same send replaces the first outcome. The time kept is that
    // of the answering entry, not of the send.
    auto answer = [&](const QJsonObject& entry) {
        for (qsizetype row = lastWrite; row >= 0 && row < content.changes.size(); ++row)
            content.changes[row].outcome = outcomeOf(entry);
        if (entry.value(QLatin1String("confirmed")).toBool())
            for (const int id : lastWriteIds)
                changedAt[id] = EntryTime(entry);
    };
    for (const QJsonObject& entry : visit.entries) {
        const QString kind = EntryKind(entry);
        // An answer may be part of the "send" entry or follow in one of its own. Either key marks
        // it, even when "confirmed" is false.
        const bool answers = entry.contains(QLatin1String("confirmed")) || entry.contains(QLatin1String("echo"));
        if (kind == QLatin1String("note")) {
            content.notes << std::pair(EntryTime(entry), entry.value(QLatin1String("text")).toString());
        } else if (kind == QLatin1String("send")) {
            // Set before the rows are added, so that it points at the first of them. With three
            // rows from earlier sends it becomes 3, and a send of two changes fills rows 3 and 4.
            // Both this and the ids start afresh even for a send without changes, so that its
            // answer cannot land on the send before.
            lastWrite = content.changes.size();
            lastWriteIds.clear();
            for (const QJsonValue& value : entry.value(QLatin1String("changes")).toArray()) {
                const QJsonObject change = value.toObject();
                content.changes << ReportChange{EntryTime(entry), change.value(QLatin1String("text")).toString(),
                                                QStringLiteral("no answer journalled")};
                lastWriteIds.push_back(change.value(QLatin1String("id")).toInt());
            }
            if (answers)
                answer(entry);
        } else if (answers) {
            answer(entry); // the controller's answer in an entry of its own
        }
    }
    const std::optional<SinceLastVisit> since = SinceVisitBefore(visits, index);
    content.sinceTitle = sinceTitleOf(visits, index, since);
    if (since)
        content.sinceChanges = since->lines();

    // The last block the journal holds: the departure's, else the controller's last confirmed state.
    content.departed = visit.departure.has_value();
    // Stays empty when there was no departure and the journal does not know what the controller
    // holds, for instance after a write left unanswered. The lists, the graphs and the sheet's
    // last column all depend on it.
    content.lastBlock = visit.departure ? visit.departure : visit.known;
    if (content.lastBlock) {
        const std::vector<int32_t> factory = FactoryValues();
        // SettingChanges compares two whole blocks, so the factory values are copied into one. The
        // copy relies on there being no more of them than a block holds.
        IdValues factoryBlock{};
        std::copy(factory.begin(), factory.end(), factoryBlock.begin());
        for (const SettingChange& change : SettingChanges(factoryBlock.data(), content.lastBlock->data(), isSetting))
            content.fromFactory << change.text;
        // Codes that no page row shows are passed over, since the caption and the value's text
        // both come from that row.
        for (const int id : ParamId::FailureHistory)
            if (const int row = tableRowOf(id); row >= 0)
                content.failures << QStringLiteral("%1: %2").arg(RowCaption(row, 1), RowLineText(row, (*content.lastBlock)[static_cast<size_t>(id)]));
    }
    content.settings = settingRows(visit, content.lastBlock, changedAt);
    return content;
}

QByteArray ReportHtml(const ReportContent& content)
{
    // Both arguments go into one arg() call, which fills the places in a single pass: a unit whose
    // name contains "%2" is not mistaken for the place of the style sheet.
    QString html = QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"/>\n<title>Visit report %1</title>\n<style>%2</style>\n</head><body>\n")
                       .arg(escaped(content.unit), QLatin1String(ReportCss));
    html += bodyHtml(
        content,
        [&content](int i) {
            // Pictures are embedded as base64 data, so the page needs no other files beside it.
            return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(pngOf(content.pictures[i].image).toBase64());
        },
        graphsSvg(content));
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
        // At 96 dots per inch the A4 page within its margins is about 680 by 1009 pixels. The
        // footer's height, the heading's height and the graphs' size are all counted in these
        // pixels, so another resolution would change their size on paper.
        writer.setResolution(96);
        writer.setTitle(QStringLiteral("Visit report %1").arg(content.unit));
        writer.setCreator(content.version);

        QTextDocument document;
        // The layout measures its fonts for the writer's resolution instead of the screen's;
        // otherwise the line breaks and the page count would not fit the PDF.
        document.documentLayout()->setPaintDevice(&writer);
        // Must be set before setHtml, because Qt applies a default style sheet only to HTML set
        // afterwards. The pictures are added before it too, so that their names can be resolved
        // when the text is laid out.
        document.setDefaultStyleSheet(QStringLiteral("h1{font-size:16pt} h2{font-size:12pt} th{text-align:left}"));
        QFont font(QStringLiteral("Arial"));
        font.setPointSizeF(9);
        document.setDefaultFont(font);
        for (int i = 0; i < content.pictures.size(); ++i)
            document.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("picture%1").arg(i)), content.pictures[i].image);
        document.setHtml(QStringLiteral("<html><body>") +
                         bodyHtml(content, [](int i) { return QStringLiteral("picture%1").arg(i); }, {}) +
                         QStringLiteral("</body></html>"));

        const QRect page = writer.pageLayout().paintRectPixels(writer.resolution());
        const int footerHeight = 40;
        const QSizeF body(page.width(), page.height() - footerHeight);
        // The page size is what splits the document into pages, so it must be set before
        // pageCount() is read. Its height leaves the footer's strip free.
        document.setPageSize(body);
        const int textPages = document.pageCount();
        const QStringList titles = ReportGraphTitles();
        // Rounded up: four graphs at two a page give (4 + 2 - 1) / 2 = 2 pages, and five would
        // give 3. With three pages of text, the graphs are on pages 4 and 5 of 5.
        const int graphPages = content.lastBlock ? int((titles.size() + GraphsPerPage - 1) / GraphsPerPage) : 0;
        const int pages = textPages + graphPages;
        QPainter painter(&writer);
        for (int i = 0; i < textPages; ++i) {
            if (i > 0)
                writer.newPage();
            painter.save();
            // The document is one tall strip: for its second page, with a body 969 pixels high, it
            // is moved up by 969 and only the part from 969 to 1938 is drawn. The restore drops
            // the shift and the clip before the footer is drawn in page coordinates.
            painter.translate(0, -i * body.height());
            document.drawContents(&painter, QRectF(QPointF(0, i * body.height()), body));
            painter.restore();
            drawFooter(painter, page, footerHeight, footerText(content), i + 1, pages);
        }
        for (int i = 0; i < graphPages; ++i) {
            // Needed before the first graph page as well, since the painter is still on the last
            // page of text.
            writer.newPage();
            // The second condition ends a last page that is not full. A slot is half the body
            // high, so with a body of 969 the second graph's heading starts at 484.5.
            for (int slot = 0; slot < GraphsPerPage && i * GraphsPerPage + slot < titles.size(); ++slot) {
                const int tab = i * GraphsPerPage + slot;
                drawGraphOnPage(painter, page, slot * body.height() / GraphsPerPage, tab, titles[tab], *content.lastBlock);
            }
            drawFooter(painter, page, footerHeight, footerText(content), textPages + i + 1, pages);
        }
    }
    // By now the braces above have ended the painter and the writer, in that order; only then is
    // the PDF complete in `bytes`.
    return bytes;
}

namespace {

// In CSV a quote inside a quoted field is written twice: 3" pipe becomes "3"" pipe". Commas and
// line breaks need nothing more than the quotes around the field.
QByteArray quoted(const QString& text) { return '"' + text.toUtf8().replace('"', "\"\"") + '"'; }

// A value as its row writes it: a number without its unit, unquoted, so that a
// spreadsheet reads it as a number; a time, a date or a choice as quoted text.
QByteArray sheetValue(int tableRow, const std::optional<int32_t>& value)
{
    if (!value)
        return {};
    const ParamRow& row = ParamTable[tableRow];
    if (row.format < 0)
        return quoted(RowLineText(tableRow, *value));
    char number[FormatBufferSize];
    // The unit is passed as an empty text because it has a column of its own, and with it in the
    // field a spreadsheet would not see a number.
    FormatValueInto(number, FormatBufferSize, row.format, "", *value);
    return QByteArray(number).trimmed();
}

} // namespace

QByteArray ReportSheet(const ReportContent& content)
{
    QByteArray sheet = "\xEF\xBB\xBF"; // UTF-8's byte-order mark, by which spreadsheets know the encoding
    // The fields of each line below must keep this order. The sixth column's name follows
    // `departed`, as its values come from the departure or from the last confirmed state.
    const QStringList header{QStringLiteral("Row"), QStringLiteral("Caption"), QStringLiteral("Unit"), QStringLiteral("Factory"),
                             QStringLiteral("Arrival"),
                             content.departed ? QStringLiteral("Departure") : QStringLiteral("Last confirmed"),
                             QStringLiteral("Changed at")};
    QList<QByteArray> fields;
    for (const QString& text : header)
        fields << quoted(text);
    sheet += fields.join(',') + "\r\n";
    for (const ReportSetting& setting : content.settings) {
        const ParamRow& row = ParamTable[setting.tableRow];
        fields = {quoted(rowCode(row)),
                  quoted(Cp1252::toUnicode(row.name)),
                  quoted(unitOf(row)),
                  sheetValue(setting.tableRow, setting.factory),
                  sheetValue(setting.tableRow, setting.arrival),
                  sheetValue(setting.tableRow, setting.last),
                  setting.changedAt.isNull() ? QByteArray() : quoted(setting.changedAt.toString(TimeFormat))};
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
    // "visit.pdf" and "visit.html" both give the stem "visit", while "visit.2026-12-15" is kept
    // whole. Only the last extension goes, so "a.b.pdf" gives "a.b". The folder of the chosen name
    // is kept.
    const QString stem = info.dir().filePath(typedOwn ? info.completeBaseName() : info.fileName());
    // WriteVisitReport picks the paths by position: HTML first, then PDF, then the sheet.
    return {stem + QStringLiteral(".html"), stem + QStringLiteral(".pdf"), stem + QStringLiteral(".CSV")};
}

bool MayReplaceReportFiles(QWidget* parent, const QString& chosen, const QString& asked)
{
    // One choice writes three files, so the user must be asked about the others as well; `asked`
    // is taken out so that the question is not put twice for it.
    QStringList others = ReportPaths(chosen);
    others.removeAll(asked);
    return MayReplaceFiles(parent, others, dialogs());
}

bool WriteVisitReport(const QString& chosen, const ReportContent& content)
{
    const QStringList paths = ReportPaths(chosen);
    bool written = WriteFileSafely(paths[0], ReportHtml(content));
    // The call stands before `&& written` so that it runs even when an earlier file failed; the
    // other way round, one failure would skip the rest. The result is true only when all three
    // were written, and after a false some of them may still be there.
    written = WriteFileSafely(paths[1], ReportPdf(content)) && written;
    written = WriteFileSafely(paths[2], ReportSheet(content)) && written;
    return written;
}
