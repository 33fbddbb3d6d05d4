#include "AppStart.h"

#include "GraphWindow.h"
#include "LogWindow.h"
#include "MainWindow.h"
#include "OverviewWindow.h"
#include "ParameterPages.h"
#include "TextColourButton.h"
#include "ValueNews.h"

namespace {

// The windows hear of new, stale and forgotten values here and nowhere else. The Graph
// window needs no news: it redraws from the store on its own timer.
void connectNews()
{
    const ValueNews* news = &News();
    // The pages: live values, the device's copy, and the stale colours.
    QObject::connect(news, &ValueNews::processBlockStored, Form1, [] { RefreshAllRows(); });
    QObject::connect(news, &ValueNews::controlBlockStored, Form1, [] { RefreshAllRows(); });
    QObject::connect(news, &ValueNews::valuesTurnedStale, Form1, [] { RefreshAllRows(); });
    // The status panel's "read the settings again" line.
    QObject::connect(news, &ValueNews::controlBlockStored, Form1, &TForm1::ControlBlockStored);
    QObject::connect(news, &ValueNews::controlBlockForgotten, Form1, &TForm1::ControlBlockForgotten);
    // The Overview shows stale values grey, the Log takes no sample of them.
    QObject::connect(news, &ValueNews::processBlockStored, Form2, &TForm2::RefreshOverview);
    QObject::connect(news, &ValueNews::valuesTurnedStale, Form2, &TForm2::ValuesTurnedStale);
    QObject::connect(news, &ValueNews::processBlockStored, Form3, &TForm3::ProcessBlockStored);
    QObject::connect(news, &ValueNews::valuesTurnedStale, Form3, &TForm3::ValuesTurnedStale);
}

} // namespace

void CreateForms(SerialLine* port)
{
    Form1 = new TForm1(port);
    Form2 = new TForm2;
    Form3 = new TForm3;
    Form4 = new TForm4;
    connectNews();
    // The "Log" button blinks with a run; closing asks whatever the log would lose.
    QObject::connect(Form3, &TForm3::blinkChanged, Form1->BitBtnLog,
                     [](bool on) { Form1->BitBtnLog->setTextColour(on ? QColor(Qt::red) : QColor()); });
    Form1->setCloseCheck([](QWidget* asker) { return Form3->mayCloseProgram(asker); });
}

void DestroyForms()
{
    delete Form4;
    delete Form3;
    delete Form2;
    delete Form1;
}
