#include "PortChoice.h"

#include "SerialLine.h"

int16_t ActivePort = 0;
int ActiveBaud = DefaultBaudRate;

void CheckPortChoice(SerialLine& port, int16_t position, int baud)
{
    if (position == ActivePort && baud == ActiveBaud)
        return;
    ActivePort = position;
    ActiveBaud = baud;
    port.close();
    if (!port.setBaudRate(baud) || !port.setParity(SerialLine::Parity::Even))
        return;
    port.setPortNumber(ActivePort);
    port.open();
}

int BaudRateFromSetting(const QByteArray& text)
{
    bool ok = false;
    const int rate = text.toInt(&ok);
    for (int offered : UploadBaudRates)
        if (ok && rate == offered)
            return rate;
    return DefaultBaudRate;
}
