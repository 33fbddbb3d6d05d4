#pragma once
#include "SerialPortEntry.h"

#include <QDialog>
#include <QList>

class QTreeWidget;

// The serial ports of the system in a list, one row each with its system name,
// description, manufacturer, serial number and USB ids; the row of the port that the
// number names now is marked and selected. Enter or a double click takes the row.
class PortListDialog final : public QDialog {
    Q_OBJECT
public:
    PortListDialog(const QString& portName, const QList<SerialPortEntry>& ports, int marked, QWidget* parent = nullptr);

    // The index of the selected row, or -1.
    int chosen() const;

    QTreeWidget* list() const { return m_list; }

private:
    QTreeWidget* m_list;
};

// A port as its row in the list names it: its system name, and its description where that
// says more ("ttyUSB0 (FT232R USB UART)", "pts/3 (linked as COM2)", "USB Serial Port (COM4)").
QString PortListName(const SerialPortEntry& port);

// "0403:6001", or empty for a port without USB ids.
QString UsbIdText(const SerialPortEntry& port);
