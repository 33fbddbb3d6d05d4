/*
 * Keeps the port number and rate of the last reported change, so the same choice is not reported
 * twice in a row, and limits a stored rate to those offered.
 */
#include "PortChoice.h"

int16_t ActivePort = 0;
int ActiveBaud = DefaultBaudRate;

bool PortChoiceChanged(int16_t position, int baud)
{
    if (position == ActivePort && baud == ActiveBaud)
        return false;
    ActivePort = position;
    ActiveBaud = baud;
    return true;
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
