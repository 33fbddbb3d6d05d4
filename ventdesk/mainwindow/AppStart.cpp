#include "AppStart.h"

#include "GraphWindow.h"
#include "LogWindow.h"
#include "MainWindow.h"
#include "OverviewWindow.h"
#include "TextColourButton.h"

void CreateForms()
{
    Form1 = new TForm1;
    Form2 = new TForm2;
    Form3 = new TForm3;
    Form3->setBlinkingButton(Form1->BitBtnLog);
    Form4 = new TForm4;
    // The Overview shows stale values grey, the Log takes no sample of them.
    QObject::connect(Form1, &TForm1::valuesTurnedStale, Form2, &TForm2::ValuesTurnedStale);
    QObject::connect(Form1, &TForm1::valuesTurnedStale, Form3, &TForm3::ValuesTurnedStale);
    QObject::connect(Form1, &TForm1::processValuesReceived, Form3, &TForm3::ProcessValuesReceived);
}

void DestroyForms()
{
    delete Form4;
    delete Form3;
    delete Form2;
    delete Form1;
}
