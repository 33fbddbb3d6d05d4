#pragma once
#include "AppStart.h"
#include "DeviceLink.h"
#include "Frames.h"
#include "LinkState.h"
#include "LogWindow.h"
#include "MainWindow.h"
#include "MenuPages.h"
#include "PageControl.h"
#include "ParamTable.h"
#include "ParameterPages.h"
#include "RxBuffer.h"
#include "TextColourButton.h"
#include "ValueStore.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <iterator>

// The four windows as the program starts them, the main window shown, its timer
// stopped so that only the test drives the device link, a zero value store and an
// empty recorder.
inline void startWindows()
{
    ResetValueStore();
    ResetDeviceLink();
    ResetLogRecorder();
    CreateForms();
    Form1->show();
    QApplication::setActiveWindow(Form1); // so that fields take the focus as by a click
    Form1->Timer1->stop();
}

inline void stopWindows()
{
    ResetLogRecorder(); // a run would make closing the main window ask first
    DestroyForms();
}

// A reply of type `code` carrying the values that the store holds now in its block,
// examined at the main window's next tick as one that came from the controller.
inline void receiveReply(FrameCode code)
{
    const int first = code == ProcessReply ? ProcessBlockStart : 0;
    FrameValues values{};
    for (int k = 0; k < ValuesPerBlock; ++k)
        values[k] = ParamValues[first + k];
    const Frame frame = BuildFrame(code, values);
    std::copy(frame.begin(), frame.end(), RxBuffer);
    RxCount = FrameLength;
    RxQuiet = 0;
    PollCountdown = PollPeriodTicks; // no request falls due and empties the buffer first
    LinkTimeout = LinkTimeoutTicks;
    Form1->Timer1Timer();
}

inline void receiveProcessReply() { receiveReply(ProcessReply); }

// The main window's tick that finds the link lost, 5.7 s after the last good frame.
inline void loseLink()
{
    LinkTimeout = 0;
    Form1->Timer1Timer();
}

// Ticks the main window by hand until it shows the link lost (at most 60 ticks, 6 s of
// link time): for a controller that was stopped, without waiting for the clock.
inline void tickUntilLinkLost()
{
    for (int tick = 0; tick < 60 && Form1->LabelInfo->text() != QLatin1String(NoConnectionText); ++tick)
        Form1->Timer1Timer();
}

// The first page slot whose ParamTable row has `name`; -1 when none.
inline int slotNamed(const char* name)
{
    for (int slot = 0; slot < RowControlSlots && RowControls[slot].id != -1; ++slot)
        if (std::strcmp(ParamTable[RowControls[slot].tableRow].name, name) == 0)
            return slot;
    return -1;
}

inline QLineEdit* fieldNamed(const char* name)
{
    const int slot = slotNamed(name);
    return slot < 0 ? nullptr : RowControls[slot].valueEdit;
}

inline QColor textColour(const QLineEdit* field) { return field->palette().color(QPalette::Text); }
inline QColor background(const QLineEdit* field) { return field->palette().color(QPalette::Base); }

// Enters a value field as a click does, on its page.
inline void enterField(QLineEdit* field)
{
    for (int page = 0; page < MenuPageCount; ++page)
        if (Form1->PageControl1->page(page)->isAncestorOf(field))
            Form1->PageControl1->setCurrentIndex(page);
    field->setFocus(Qt::MouseFocusReason);
}

// The editing panel's step button captioned `caption` ("+++", "- -", ...), or none.
inline QPushButton* stepButton(const QString& caption)
{
    for (QPushButton* button : Form1->PanelEdit->findChildren<QPushButton*>())
        if (button->text() == caption)
            return button;
    return nullptr;
}
