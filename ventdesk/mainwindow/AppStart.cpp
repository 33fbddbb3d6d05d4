#include "AppStart.h"

#include "ChangeList.h"

#include "CompareWindow.h"
#include "DeskSettings.h"
#include "Dialogs.h"
#include "FocusRing.h"
#include "GraphWindow.h"
#include "LinkState.h"
#include "LogRecorder.h"
#include "LogWindow.h"
#include "MainWindow.h"
#include "OverviewWindow.h"
#include "ParameterPages.h"
#include "PortController.h"
#include "ScreenFit.h"
#include "TextColourButton.h"
#include "ValueNews.h"
#include "VisitJournal.h"
#include "VisitReport.h"
#include "VisitWindow.h"
#ifdef VENTROVA_FLEET
#include "FleetStart.h"
#endif

namespace {

// The status panel's line for the journal: which unit this is while that is asked, else
// what changed since the unit's last visit.
void showVisitNotice()
{
    Form1->ShowUnitQuestion(Visit->unitAsked() ? Visit->previousUnit() : QString());
    if (Visit->unitAsked())
        return;
    // The Visit window knows the fleet's visits too, once it stands.
    const std::optional<SinceLastVisit> since = FormVisit ? FormVisit->sinceLastVisit() : Visit->sinceLastVisit();
    if (!since)
        Form1->ShowVisitNotice({}, {});
    else if (since->otherController)
        Form1->ShowVisitNotice(since->text(), Qt::red);
    else
        Form1->ShowVisitNotice(since->text(), since->changes.empty() ? QColor(0x00, 0x80, 0x00) : QColor(0xC0, 0x50, 0x00));
}

// "Report…" of visit `index` of `visits`: one name asked, three files written beside each
// other, pinned to `lastHash`. The open visit also lists the working values not sent, and
// the Log's chart.
void writeReportOf(const QList<VisitRecord>& visits, qsizetype index, const QByteArray& lastHash, bool ours)
{
    if (index < 0 || index >= visits.size()) {
        dialogs().showError(FormVisit, QStringLiteral("Visit"), QStringLiteral("The journal holds no visit to report."));
        return;
    }
    const QString path = dialogs().chooseSaveFile(
        FormVisit, {QStringLiteral("Save report:"), QStringLiteral("Report|*.html *.pdf *.csv"), {}, true,
                    QStringLiteral("reports")});
    if (path.isEmpty() || !MayReplaceReportFiles(FormVisit, path, path)) // the dialog asked about the file chosen
        return;
    ReportContent content = GatherReport(visits, index, lastHash);
    if (ours && visits[index].end == VisitEnd::Open) {
        content.unsent = SendChanges();
        if (LogPointCount > 0)
            content.pictures << ReportPicture{QStringLiteral("Log"), Form3->ChartPicture()};
    }
    if (!WriteVisitReport(path, content))
        ShowCannotWrite(FormVisit);
}

// This laptop's visit `index`, pinned to the journal's last entry.
void writeReport(qsizetype index)
{
    writeReportOf(FormVisit->journalVisits(), index, Visit->journal().lastHash(), true);
}

// Another laptop's visit, pinned to its own last entry: the chain up to there holds it.
void writeFleetReport(qsizetype index)
{
    const QList<VisitRecord>& visits = FormVisit->fleetVisits();
    const QByteArray hash = index >= 0 && index < visits.size() && !visits[index].entries.isEmpty()
                                ? visits[index].entries.last().value(QLatin1String("hash")).toString().toLatin1()
                                : QByteArray();
    writeReportOf(visits, index, hash, false);
}

// The windows hear of new, stale and forgotten values here and nowhere else. The Graph
// window redraws the values from the store on its own timer, and at once when the
// settings become known or unknown.
void connectNews()
{
    const ValueNews* news = &News();
    // The visit journal: it records an arrival, and has a confirmed write's line on the
    // disk, at the news' record step, before any window hears of it.
    Visit->listenTo(*news, [] { return Form1->PortControl->number(); });
    // Polling goes on only once a "Get" has its settings or has given up asking for them.
    QObject::connect(news, &ValueNews::processBlockStored, Visit, [] {
        if (LinkState != GetControls)
            Visit->giveUpEndAfterRead();
    });
    // The pages: live values, the device's copy, and the stale colours.
    QObject::connect(news, &ValueNews::processBlockStored, Form1, [] { RefreshAllRows(); });
    QObject::connect(news, &ValueNews::controlBlockStored, Form1, [] { RefreshAllRows(); });
    QObject::connect(news, &ValueNews::valuesTurnedStale, Form1, [] { RefreshAllRows(); });
    // The status panel's "read the settings again" line.
    QObject::connect(news, &ValueNews::controlBlockStored, Form1, &TForm1::ControlBlockStored);
    QObject::connect(news, &ValueNews::controlBlockForgotten, Form1, &TForm1::ControlBlockForgotten);
    // The Overview shows stale values grey, the Log takes no sample of them.
    QObject::connect(news, &ValueNews::processBlockStored, Form2, &TForm2::ProcessBlockStored);
    QObject::connect(news, &ValueNews::valuesTurnedStale, Form2, &TForm2::ValuesTurnedStale);
    QObject::connect(news, &ValueNews::processBlockStored, Form3, &TForm3::ProcessBlockStored);
    QObject::connect(news, &ValueNews::controlBlockStored, Form4, &TForm4::SettingsKnownChanged);
    QObject::connect(news, &ValueNews::controlBlockForgotten, Form4, &TForm4::SettingsKnownChanged);
    QObject::connect(news, &ValueNews::processBlockStored, Form4, &TForm4::MeasuredLiveChanged);
    QObject::connect(news, &ValueNews::valuesTurnedStale, Form4, &TForm4::MeasuredLiveChanged);
    QObject::connect(news, &ValueNews::valuesTurnedStale, Form3, &TForm3::ValuesTurnedStale);
}

} // namespace

void PrepareWindowSystem()
{
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
}

void CreateForms(SerialLine* port)
{
    FocusRing::install();
    Visit = new VisitJournal;
    Form1 = new TForm1(port);
    Form2 = new TForm2;
    Form3 = new TForm3;
    Form4 = new TForm4;
    connectNews();
    // The "Log" button blinks with a run; closing asks whatever the log would lose.
    QObject::connect(Form3, &TForm3::blinkChanged, Form1->BitBtnLog,
                     [](bool on) { Form1->BitBtnLog->setTextColour(on ? QColor(Qt::red) : QColor()); });
    Form1->setCloseCheck([](QWidget* asker) { return Form3->mayCloseProgram(asker); });
    // A window that must be moved to fit the screen rather leaves the main window's buttons visible.
    for (QWidget* window : {static_cast<QWidget*>(Form2), static_cast<QWidget*>(Form3), static_cast<QWidget*>(Form4)})
        ScreenFit::of(window)->setKeepVisible([] { return Form1->isVisible() ? Form1->buttonsArea() : QRect(); });
    // The journal tells its trouble once, and what changed since the unit's last visit.
    QObject::connect(Visit, &VisitJournal::problem, Form1, &TForm1::ShowJournalProblem);
    QObject::connect(Visit, &VisitJournal::sinceLastVisitChanged, Form1, &showVisitNotice);
    QObject::connect(Visit, &VisitJournal::unitChanged, Form1, &showVisitNotice);
    Visit->open(QLatin1String(MainWindowCaption));
    FormVisit = new VisitWindow(*Visit, DeskSettingsPath());
    FormVisit->readSettings = [] {
        if (!Form1->BitBtnHaal->isEnabled())
            return false;
        Form1->BitBtnHaal->click();
        return true;
    };
    FormCompare = new CompareWindow(*Visit);
    QObject::connect(FormVisit, &VisitWindow::compareRequested, FormCompare, [] {
        FormCompare->reloadSides();
        FormCompare->show();
        FormCompare->raise();
        FormCompare->activateWindow();
    });
    QObject::connect(FormVisit, &VisitWindow::reportRequested, FormVisit, &writeReport);
    QObject::connect(FormVisit, &VisitWindow::fleetReportRequested, FormVisit, &writeFleetReport);
    QObject::connect(FormCompare, &CompareWindow::workingValuesFilled, Form1, [] { RefreshAllRows(); });
    Form1->RefreshVisitNotice = &showVisitNotice;
#ifdef VENTROVA_FLEET
    StartFleet();
#endif
}

void DestroyForms()
{
#ifdef VENTROVA_FLEET
    StopFleet();
#endif
    delete FormCompare;
    FormCompare = nullptr;
    delete FormVisit;
    FormVisit = nullptr;
    delete Form4;
    delete Form3;
    delete Form2;
    delete Form1;
    delete Visit;
    Visit = nullptr;
}
