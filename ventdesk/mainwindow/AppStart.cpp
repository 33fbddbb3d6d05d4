#include "AppStart.h"

#include "GraphWindow.h"
#include "LogWindow.h"
#include "MainWindow.h"
#include "OverviewWindow.h"
#include "ScreenFit.h"
#include "TextColourButton.h"

void CreateForms()
{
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
    // A window that must be moved to fit the screen rather leaves the main window's buttons visible.
    for (QWidget* window : {static_cast<QWidget*>(Form2), static_cast<QWidget*>(Form3), static_cast<QWidget*>(Form4)})
        ScreenFit::of(window)->setKeepVisible([] { return Form1->isVisible() ? Form1->buttonsArea() : QRect(); });
}

void DestroyForms()
{
    delete Form4;
    delete Form3;
    delete Form2;
    delete Form1;
}
