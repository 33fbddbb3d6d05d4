#pragma once
#include <QString>

#include <optional>

// One serial port that the system has, as the port list shows it.
struct SerialPortEntry {
    QString device;       // what opens it: /dev/ttyUSB0, or COM3 on Windows
    QString systemName;   // ttyUSB0, COM3
    QString description;
    QString manufacturer;
    QString serialNumber;
    std::optional<quint16> vendorId;  // USB ids, where the port has them
    std::optional<quint16> productId;
    bool bluetooth = false; // a serial port over Bluetooth, whose opening can take seconds
};
