#pragma once
#include "AppStart.h"
#include "DeviceLink.h"
#include "FakeSerialLine.h"
#include "Frames.h"
#include "LinkState.h"
#include "LogWindow.h"
#include "MainWindow.h"
#include "MenuPages.h"
#include "PageControl.h"
#include "ParamTable.h"
#include "ParameterPages.h"
#include "PortController.h"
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

// What the main window talks through: a scripted line (the tests feed it the
// controller's bytes), or the PC's serial port (end-to-end tests, against ventsim).
enum class WindowsLine { Fake, ComPort };

// The four windows as the program starts them, the main window shown, its timers
// stopped so that only the test drives the device link and reopens the port, a zero
// value store and an empty recorder.
inline void startWindows(WindowsLine line = WindowsLine::Fake)
{
    ResetValueStore();
    ResetDeviceLink();
    ResetLogRecorder();
    CreateForms(line == WindowsLine::Fake ? new FakeSerialLine : nullptr);
    Form1->show();
    QApplication::setActiveWindow(Form1); // so that fields take the focus as by a click
    Form1->Timer1->stop();
    Form1->PortControl->findChild<QTimer*>(QStringLiteral("TimerReopen"))->stop();
}

// As after a good frame: the link has enabled "Get" and "Send".
inline void enableTransferButtons()
{
    Form1->BitBtnHaal->setEnabled(true);
    Form1->BitBtnZend->setEnabled(true);
}

inline void stopWindows()
{
    ResetLogRecorder(); // a run would make closing the main window ask first
    DestroyForms();
}

// The scripted line of windows started with WindowsLine::Fake.
inline FakeSerialLine& windowsLine() { return *qobject_cast<FakeSerialLine*>(Form1->ApdComPort1); }

// A frame of type `code` carrying `values`, as the controller sends it: the main window
// ticks until its next request goes out, the frame comes back in pieces, and the ticks go
// on until the window has examined it.
inline void receiveFrame(FrameCode code, const FrameValues& values)
{
    FakeSerialLine& line = windowsLine();
    line.takeWritten();
    for (int tick = 0; tick <= PollPeriodTicks && line.takeWritten().isEmpty(); ++tick)
        Form1->Timer1Timer();
    const Frame frame = BuildFrame(code, values);
    line.injectInPieces(QByteArray(reinterpret_cast<const char*>(frame.data()), FrameLength), 32);
    Form1->Timer1Timer(); // takes the bytes that came since the tick before
    Form1->Timer1Timer(); // a whole tick without bytes: the frame is examined
}

// The values that the store holds now in the block that a frame of type `code` carries.
inline FrameValues storedValues(FrameCode code)
{
    const int first = code == ProcessReply ? ProcessBlockStart : 0;
    FrameValues values{};
    for (int k = 0; k < ValuesPerBlock; ++k)
        values[k] = ParamValues[first + k];
    return values;
}

// A reply of type `code` carrying the values that the store holds now in its block.
inline void receiveReply(FrameCode code) { receiveFrame(code, storedValues(code)); }

inline void receiveProcessReply() { receiveReply(ProcessReply); }

// What DeviceValues holds of the control block: the controller's settings as last read.
inline FrameValues deviceControls()
{
    FrameValues values{};
    std::copy(DeviceValues, DeviceValues + ValuesPerBlock, values.begin());
    return values;
}

// "Send" reads the control block before its question: the controller answers that read
// with `held`, and the question is put at the tick that examines it.
inline void answerSendRead(const FrameValues& held) { receiveFrame(ControlsReply, held); }
inline void answerSendRead() { answerSendRead(deviceControls()); }

// One second of the Log window while the controller answers: a process reply, then the tick.
inline void tickAfterReply()
{
    receiveProcessReply();
    Form3->Timer1Timer();
}

// Ticks the main window by hand until it shows the link lost (at most 60 ticks, 6 s of
// link time): for a controller that was stopped or fell silent, without waiting for the clock.
inline void tickUntilLinkLost()
{
    for (int tick = 0; tick < 60 && Form1->LabelInfo->text() != QLatin1String(NoConnectionText); ++tick)
        Form1->Timer1Timer();
}

// The controller falls silent, and the main window finds the link lost 5.7 s later.
inline void loseLink() { tickUntilLinkLost(); }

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
