#pragma once
#include <QObject>

// The search for the controller on a scripted line, tick by tick.
class ControllerFinderTest : public QObject {
    Q_OBJECT
private slots:
    void search_skipsBusyAndSilentPorts_stopsAtTheFirstReply_bluetoothLast();
    void search_withoutAProcessReply_saysWhatCame_data();
    void search_withoutAProcessReply_saysWhatCame();
};
