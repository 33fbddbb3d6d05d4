#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

class VisitJournal;

// A picture of the report: the Log chart of the visit, the four graphs.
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

// Everything the visit report says, gathered from the journal and the value store.
struct ReportContent {
    QString unit;
    QString engineer;
    QString version;
    QDateTime start; // local
    QDateTime end;
    QString software, ioBoard, powerOnHours;
    QList<ReportChange> changes;
    QString sinceTitle;       // what "since the last visit" found, or why nothing
    QStringList sinceChanges;
    QStringList fromFactory;  // settings at departure that differ from the factory values
    QStringList failures;     // "M20.01 Last1 failure: ..."
    QList<std::pair<QDateTime, QString>> notes;
    QList<ReportPicture> pictures;
    QByteArray lastHash;      // of the journal's last entry, in every page footer
    // The settings sheet: row, caption, unit, factory, arrival, departure, changed at.
    QList<QStringList> settings;
};

ReportContent GatherReport(const VisitJournal& journal, QList<ReportPicture> pictures);

// The report as one self-contained HTML file: inline CSS, the pictures as embedded PNGs.
QByteArray ReportHtml(const ReportContent& content);
// The same content as an A4 PDF, numbered pages, the hash in every page's footer.
QByteArray ReportPdf(const ReportContent& content);
// The settings as a sheet in the form of the controls' export (code page 1252, CR LF).
QByteArray ReportSheet(const ReportContent& content);

// The three files beside each other: `chosen`'s stem with .html, .pdf and .csv, whatever
// extension it was typed with. False when any could not be written.
bool WriteVisitReport(const QString& chosen, const ReportContent& content);
// The three paths for `chosen`.
QStringList ReportPaths(const QString& chosen);

// The four graphs, drawn from the values as they stand.
QList<ReportPicture> GraphPictures();
