#include "AppStart.h"

#include "CompareWindow.h"
#include "Dialogs.h"
#include "LogRecorder.h"
#include "VisitReport.h"
#include "ParameterPages.h"
#include "GraphWindow.h"
#include "LogWindow.h"
#include "MainWindow.h"
#include "OverviewWindow.h"
#include "TextColourButton.h"
#include "VisitJournal.h"
#include "VisitWindow.h"

namespace {

void showSinceLastVisit()
{
    const std::optional<SinceLastVisit>& since = Visit->sinceLastVisit();
    if (!since)
        Form1->ShowVisitNotice({}, {});
    else if (since->otherController)
        Form1->ShowVisitNotice(since->text(), Qt::red);
    else
        Form1->ShowVisitNotice(since->text(), since->changes.empty() ? QColor(0x00, 0x80, 0x00) : QColor(0xC0, 0x50, 0x00));
}

// "Report…": one name asked, three files written beside each other.
void writeReport()
{
    const QString path = dialogs().chooseSaveFile(
        FormVisit, {QStringLiteral("Save report:"), QStringLiteral("Report|*.html *.pdf *.csv"), {}, true});
    if (path.isEmpty())
        return;
    QList<ReportPicture> pictures;
    if (LogPointCount > 0)
        pictures << ReportPicture{QStringLiteral("Log"), Form3->ChartPicture()};
    pictures << GraphPictures();
    if (!WriteVisitReport(path, GatherReport(*Visit, pictures)))
        ShowCannotWrite(FormVisit);
}

} // namespace

void CreateForms()
{
    Visit = new VisitJournal;
    Form1 = new TForm1;
    Form2 = new TForm2;
    Form3 = new TForm3;
    Form4 = new TForm4;
    // The Overview shows stale values grey, the Log takes no sample of them.
    QObject::connect(Form1, &TForm1::valuesTurnedStale, Form2, &TForm2::ValuesTurnedStale);
    QObject::connect(Form1, &TForm1::valuesTurnedStale, Form3, &TForm3::ValuesTurnedStale);
    QObject::connect(Form1, &TForm1::processValuesReceived, Form3, &TForm3::ProcessValuesReceived);
    // The "Log" button blinks with a run; closing asks whatever the log would lose.
    QObject::connect(Form3, &TForm3::blinkChanged, Form1->BitBtnLog,
                     [](bool on) { Form1->BitBtnLog->setTextColour(on ? QColor(Qt::red) : QColor()); });
    Form1->setCloseCheck([](QWidget* asker) { return Form3->mayCloseProgram(asker); });
    // The journal tells its trouble once, and what changed since the unit's last visit.
    QObject::connect(Visit, &VisitJournal::problem, Form1, &TForm1::ShowJournalProblem);
    QObject::connect(Visit, &VisitJournal::sinceLastVisitChanged, Form1, &showSinceLastVisit);
    Visit->open(QLatin1String(MainWindowCaption));
    FormVisit = new VisitWindow(*Visit);
    FormCompare = new CompareWindow(*Visit);
    QObject::connect(FormVisit, &VisitWindow::compareRequested, FormCompare, [] {
        FormCompare->reloadSides();
        FormCompare->show();
        FormCompare->raise();
        FormCompare->activateWindow();
    });
    QObject::connect(FormVisit, &VisitWindow::reportRequested, FormVisit, &writeReport);
    QObject::connect(FormCompare, &CompareWindow::workingValuesFilled, Form1, [] { RefreshAllRows(); });
}

void DestroyForms()
{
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
