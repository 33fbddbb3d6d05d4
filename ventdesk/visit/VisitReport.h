#pragma once
#include "VisitRecord.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

// A picture of the report that is not drawn from the journal's blocks: the Log chart
// of the visit in progress.
struct ReportPicture {
    QString title;
    QImage image;
};

// A change written during the visit.
struct ReportChange {
    QDateTime time; // local
    QString text;   // "M02.01 Supply air 1: 5000 m3/h → 5010 m3/h"
    QString outcome; // "confirmed", "NOT confirmed", "sent, no echo"
};

// One row of the settings sheet: a control that a page shows, with the values that the
// journal holds of it.
struct ReportSetting {
    int tableRow;
    int32_t factory;
    std::optional<int32_t> arrival;
    std::optional<int32_t> last; // at departure, or as the controller last confirmed it
    QDateTime changedAt;         // the last confirmed write of it; null when none
};

// Everything the visit report says. What the controller holds comes from the blocks the
// journal keeps (arrival, confirmed writes and echoes, departure), never from the working
// values; settings changed and not sent are only listed apart, as not sent.
struct ReportContent {
    QString unit;
    QString engineer;
    QString version;
    QDateTime start; // local
    VisitEnd end = VisitEnd::Open;
    QDateTime endTime; // when it ended or was cut off; for an open visit, when the report was made
    QString software, ioBoard, powerOnHours; // at the arrival, as the pages write them; empty when none
    QList<ReportChange> changes;
    QStringList unsent;       // working values that differ from the controller's and were not sent
    QString sinceTitle;       // what "since the last visit" found, or why nothing
    QStringList sinceChanges;
    bool departed = false;    // the last block is the departure's, not only the last confirmed state
    QStringList fromFactory;  // settings of the last block that differ from the factory values
    QStringList failures;     // the failure history of the last block
    QList<std::pair<QDateTime, QString>> notes;
    QList<ReportPicture> pictures;
    std::optional<IdValues> lastBlock; // the graphs are drawn from it
    QByteArray lastHash;      // of the journal's last entry, in every page footer
    QList<ReportSetting> settings;
};

// The report of `visits[index]`; the visits before it tell what changed since the same
// unit's last visit. `now` stands for the end of a visit that has not ended.
ReportContent GatherReport(const QList<VisitRecord>& visits, qsizetype index, const QByteArray& lastHash,
                           const QDateTime& now = QDateTime::currentDateTime());

// The report as one self-contained HTML file: inline CSS, the graphs as inline SVG.
QByteArray ReportHtml(const ReportContent& content);
// The same content as an A4 PDF, numbered pages, the hash in every page's footer; the
// graphs drawn as vectors, two to a page.
QByteArray ReportPdf(const ReportContent& content);
// The settings as a sheet: UTF-8 with a byte-order mark, CR LF, texts in double quotes and
// numbers as numbers in their row's format, without the unit, which has its own column.
QByteArray ReportSheet(const ReportContent& content);

// The three files beside each other: `chosen`'s stem with .html, .pdf and .CSV, whatever
// extension it was typed with. False when any could not be written.
bool WriteVisitReport(const QString& chosen, const ReportContent& content);
// The three paths for `chosen`.
QStringList ReportPaths(const QString& chosen);
// Whether the report's files that exist already may be replaced: true when none does but
// `asked` (the one a dialog has already asked about; empty for none), else the "Warning"
// question naming them answered OK.
bool MayReplaceReportFiles(QWidget* parent, const QString& chosen, const QString& asked);

// The titles of the four graphs, in the Graph window's order.
QStringList ReportGraphTitles();
