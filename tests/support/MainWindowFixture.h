#pragma once
#include "AppStart.h"
#include "DeviceLink.h"
#include "LinkState.h"
#include "LogWindow.h"
#include "MainWindow.h"
#include "MenuPages.h"
#include "PageControl.h"
#include "ParamTable.h"
#include "ParameterPages.h"
#include "TextColourButton.h"
#include "ValueStore.h"

#include <QApplication>
#include <QFrame>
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
