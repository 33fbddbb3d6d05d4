#include "SystemSerialPorts.h"

#include "ComPort.h"
#include "SerialPorts.h"

#include <windows.h>
#include <setupapi.h>

#include <algorithm>
#include <iterator>

// The COM ports the system has, from three sources, each adding the ports the ones before
// lack: the Plug and Play ports class (SetupAPI), which names a port as the Device Manager
// does ("USB Serial Port (COM4)") with its maker and, in its device id, its USB ids and
// serial number; the SERIALCOMM device map, which also holds ports without a Plug and Play
// entry; and the DOS device names COM1 to COM256, which under Wine are the ports of the
// prefix (its mount manager's, and comN links made by hand in its dosdevices folder).

namespace {

// The ports device class, {4d36e978-e325-11ce-bfc1-08002be10318}.
const GUID PortsClass = {0x4d36e978, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};

QString fromWide(const wchar_t* text) { return QString::fromWCharArray(text).trimmed(); }

QString registryText(HKEY key, const wchar_t* name)
{
    wchar_t text[256] = {};
    DWORD size = sizeof(text) - sizeof(wchar_t); // room for the end that REG_SZ may lack
    DWORD type = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS
        || type != REG_SZ)
        return {};
    return fromWide(text);
}

QString deviceProperty(HDEVINFO set, SP_DEVINFO_DATA& device, DWORD property)
{
    wchar_t text[512] = {};
    if (!SetupDiGetDeviceRegistryPropertyW(set, &device, property, nullptr, reinterpret_cast<BYTE*>(text),
                                           sizeof(text) - sizeof(wchar_t), nullptr))
        return {};
    return fromWide(text);
}

void addPlugAndPlayPorts(QList<SerialPortEntry>& ports)
{
    const HDEVINFO set = SetupDiGetClassDevsW(&PortsClass, nullptr, nullptr, DIGCF_PRESENT);
    if (set == INVALID_HANDLE_VALUE)
        return;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof(device);
    for (DWORD index = 0; SetupDiEnumDeviceInfo(set, index, &device); ++index) {
        const HKEY key = SetupDiOpenDevRegKey(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
        if (key == INVALID_HANDLE_VALUE)
            continue;
        const QString name = registryText(key, L"PortName");
        RegCloseKey(key);
        if (PortNumberOfName(name) == 0)
            continue; // a printer port (LPTn) of the same class
        QString description = deviceProperty(set, device, SPDRP_FRIENDLYNAME);
        if (description.isEmpty())
            description = deviceProperty(set, device, SPDRP_DEVICEDESC);
        wchar_t instanceId[512] = {};
        const QString id = SetupDiGetDeviceInstanceIdW(set, &device, instanceId, DWORD(std::size(instanceId)), nullptr)
                               ? fromWide(instanceId) : QString();
        const DeviceIdFacts facts = ReadDeviceInstanceId(id);
        SerialPortEntry entry{name, name, description, deviceProperty(set, device, SPDRP_MFG), facts.serialNumber,
                              facts.vendorId, facts.productId};
        entry.bluetooth = facts.bluetooth;
        ports.append(entry);
    }
    SetupDiDestroyDeviceInfoList(set);
}

bool listed(const QList<SerialPortEntry>& ports, const QString& name)
{
    return std::any_of(ports.begin(), ports.end(),
                       [&](const SerialPortEntry& port) { return port.systemName.compare(name, Qt::CaseInsensitive) == 0; });
}

// Value names are the ports' kernel devices ("\Device\Serial0"), their data the COM names.
void addDeviceMapPorts(QList<SerialPortEntry>& ports)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return;
    for (DWORD index = 0;; ++index) {
        wchar_t device[256] = {};
        wchar_t name[64] = {};
        DWORD deviceLength = DWORD(std::size(device));
        DWORD nameSize = sizeof(name) - sizeof(wchar_t);
        DWORD type = 0;
        const LONG result = RegEnumValueW(key, index, device, &deviceLength, nullptr, &type,
                                          reinterpret_cast<BYTE*>(name), &nameSize);
        if (result == ERROR_NO_MORE_ITEMS)
            break;
        if (result != ERROR_SUCCESS || type != REG_SZ)
            continue;
        const QString portName = fromWide(name);
        if (PortNumberOfName(portName) != 0 && !listed(ports, portName))
            ports.append({portName, portName, fromWide(device), {}, {}, {}, {}});
    }
    RegCloseKey(key);
}

// QueryDosDeviceW needs no port opened; its answer names the device behind the name.
void addDosDevicePorts(QList<SerialPortEntry>& ports)
{
    wchar_t target[512];
    for (int number = 1; number <= HighestWindowsPortNumber; ++number) {
        const QString name = QStringLiteral("COM%1").arg(number);
        const DWORD length = QueryDosDeviceW(reinterpret_cast<const wchar_t*>(name.utf16()), target, DWORD(std::size(target)));
        if (length == 0 && GetLastError() != ERROR_INSUFFICIENT_BUFFER)
            continue;
        if (!listed(ports, name))
            ports.append({name, name, length == 0 ? QString() : fromWide(target), {}, {}, {}, {}});
    }
}

} // namespace

QList<SerialPortEntry> SystemSerialPorts()
{
    QList<SerialPortEntry> ports;
    addPlugAndPlayPorts(ports);
    addDeviceMapPorts(ports);
    addDosDevicePorts(ports);
    std::sort(ports.begin(), ports.end(), [](const SerialPortEntry& a, const SerialPortEntry& b) {
        return PortNumberOfName(a.systemName) < PortNumberOfName(b.systemName);
    });
    return ports;
}
