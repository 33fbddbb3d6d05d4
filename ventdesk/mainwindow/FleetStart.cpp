/*
 * Owns the one FleetLink and its dialog and ties them to the main, Visit and Compare windows.
 * StartFleet() makes the link, connects journal events to syncs and the link's signals to the
 * windows, and then starts it. The helpers read the shared Fleet pointer unchecked, so they may
 * run only between StartFleet() and StopFleet().
 */
#include "FleetStart.h"

#include "CompareWindow.h"
#include "DeskSettings.h"
#include "FleetDialog.h"
#include "FleetJournals.h"
#include "FleetLink.h"
#include "MainWindow.h"
#include "VisitRecord.h"
#include "VisitWindow.h"

#include <algorithm>

namespace {

FleetLink* Fleet = nullptr;
FleetDialog* Dialog = nullptr;

// The visits to `unit` in the other laptops' journals, oldest first.
QList<VisitRecord> fleetVisitsOf(const QString& unit)
{
    QList<VisitRecord> visits;
    for (const QList<QByteArray>& lines : Fleet->visitLinesOfUnit(unit))
        for (const VisitRecord& visit : VisitsOfEntries(EntriesOfLines(lines)))
            if (visit.unit == unit)
                visits << visit;
    // Stable, so visits with the same start keep the order in which the link gave them.
    std::stable_sort(visits.begin(), visits.end(), [](const VisitRecord& a, const VisitRecord& b) { return a.start < b.start; });
    return visits;
}

// The arrivals and departures of the unit named now in the other laptops' journals, the
// newest first, each with who made it.
QList<CompareSide> fleetSidesOfUnit()
{
    QList<CompareSide> sides;
    const QList<QList<QByteArray>> visits = Fleet->visitLinesOfUnit(Visit->unit());
    // Walking backwards gives the newest first only if the link lists visits oldest first; sides
    // within one visit keep their order.
    for (auto lines = visits.crbegin(); lines != visits.crend(); ++lines) {
        const QString engineer = JournalEngineer(lines->join('\n') + '\n');
        for (CompareSide side : JournalSides(EntriesOfLines(*lines))) {
            if (!engineer.isEmpty())
                side.name += QStringLiteral(", ") + engineer;
            sides << side;
        }
    }
    return sides;
}

void showStanding()
{
    const FleetStanding standing = Fleet->standing();
    Form1->ShowFleetStanding(standing.text, standing.warning);
    QString text = standing.text;
    if (!Fleet->problem().isEmpty())
        text += QStringLiteral("\n") + Fleet->problem();
    FormVisit->showFleetStanding(text, standing.warning);
    if (Dialog)
        Dialog->refreshStanding();
}

void openDialog()
{
    if (!Dialog) {
        Dialog = new FleetDialog(*Fleet, FormVisit);
        // Connected once, when the dialog is made; doing it at each opening would repeat every
        // progress call.
        QObject::connect(Fleet, &FleetLink::progress, Dialog, &FleetDialog::showProgress);
    }
    // Each opening refills the fields, so text typed but not applied is lost.
    Dialog->load();
    Dialog->show();
    Dialog->raise();
    Dialog->activateWindow();
}

} // namespace

void StartFleet()
{
    Fleet = new FleetLink(DeskSettingsPath(), Visit->journal().path());
    QObject::connect(Fleet, &FleetLink::standingChanged, Form1, &showStanding);
    QObject::connect(Fleet, &FleetLink::synced, FormVisit, [] {
        FormVisit->fleetChanged();
        Form1->RefreshVisitNotice();
    });
    QObject::connect(FormVisit, &VisitWindow::fleetRequested, FormVisit, &openDialog);
    // An arrival and the end of a visit go out at once; the engineer never waits for it.
    QObject::connect(Visit, &VisitJournal::entryAdded, Fleet, [] {
        // Compares raw text, so the journal must write this pair without a space after the colon.
        if (Visit->journal().lastLine().contains("\"kind\":\"arrival\""))
            Fleet->syncNow();
    });
    QObject::connect(Visit, &VisitJournal::visitEnded, Fleet, &FleetLink::syncNow);
    FormVisit->setFleet({fleetVisitsOf, [] { return Fleet->unitNames(); }});
    FormCompare->fleetSides = fleetSidesOfUnit;
    // Started last, so that signals raised while starting already reach the windows.
    Fleet->start();
}

void StopFleet()
{
    // The dialog refers to the link, so it goes first. FormVisit, its parent, would delete it too
    // and leave this pointer dangling if it went earlier.
    delete Dialog;
    Dialog = nullptr;
    delete Fleet;
    Fleet = nullptr;
}
