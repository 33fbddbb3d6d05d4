// ventdesk's own windows on COM1, driven without a mouse for the crash loop
// (scripts/crash-sends.sh): "Get" once, then "Send" over and over, each time with
// "Supply air 1" 10 m3/h away from what the controller holds, every question answered
// OK. Prints "send N" as each Send is pressed. Runs until it is killed.
#include "AppStart.h"
#include "LinkState.h"
#include "MainWindow.h"
#include "ParamIds.h"
#include "ScriptedDialogs.h"
#include "ValueStore.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ScriptedDialogs dialogs;
    CreateForms();
    Form1->show();
    int sends = 0;
    bool asked = false;
    QTimer drive;
    QObject::connect(&drive, &QTimer::timeout, [&] {
        dialogs.answers.assign(8, true);
        if (!Form1->BitBtnHaal->isEnabled() || LinkState != Poll)
            return;
        if (ControlBlockKnown == 0) {
            if (!asked)
                Form1->BitBtnHaal->click();
            asked = true;
            return;
        }
        asked = false;
        const int id = ParamId::SupplyAirSetpoints[0];
        ParamValues[id] = DeviceValues[id] + (DeviceValues[id] < 10000 ? 10 : -5000);
        ChangedFlags[id] = 1;
        std::printf("send %d\n", ++sends);
        std::fflush(stdout);
        Form1->BitBtnZend->click();
    });
    drive.start(100);
    const int result = app.exec();
    DestroyForms();
    return result;
}
