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
}

void DestroyForms()
{
    delete Form4;
    delete Form3;
    delete Form2;
    delete Form1;
}
