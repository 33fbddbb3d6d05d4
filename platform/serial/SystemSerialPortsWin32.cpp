#include "SystemSerialPorts.h"

#include <windows.h>

#include <iterator>

// The COMn names the system has, each described by the device it stands for
// ("\Device\Serial0", "\Device\VCP0"), from QueryDosDeviceW, which needs no port opened.
// (Under Wine that is the ports its mount manager found; a comN link made by hand in the
// prefix's dosdevices folder opens by its number all the same, but is not listed.)
QList<SerialPortEntry> SystemSerialPorts()
{
    QList<SerialPortEntry> ports;
    wchar_t target[512];
    for (int number = 1; number <= 256; ++number) {
        const QString name = QStringLiteral("COM%1").arg(number);
        const DWORD length = QueryDosDeviceW(reinterpret_cast<const wchar_t*>(name.utf16()), target, DWORD(std::size(target)));
        if (length == 0 && GetLastError() != ERROR_INSUFFICIENT_BUFFER)
            continue;
        const QString description = length == 0 ? QString() : QString::fromWCharArray(target);
        ports.append({name, name, description, {}, {}, {}, {}});
    }
    return ports;
}
