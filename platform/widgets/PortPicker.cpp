/*
 * Turns a port picked by the user into the number the program is to use next. PickPortFor() lists
 * the ports, asks through the dialog seam and passes the pick to TiePortTo(), whose way is fixed
 * at compile time: Windows takes the number from the port's name, other systems point a link for
 * the given number at the port's device. Zero stands for a cancelled choice as well as for a
 * failure already reported.
 */
#include "PortPicker.h"

#include "Dialogs.h"
#include "SerialPorts.h"

#include <QFileInfo>
#include <QToolButton>

namespace {

QString portName(int number) { return QStringLiteral("COM%1").arg(number); }

#ifdef Q_OS_WIN
int pickedNumber(QWidget* parent, const SerialPortEntry& port, int highestNumber)
{
    const int picked = PortNumberOfName(port.systemName);
    // With a highest number of 16, a name read as 7 returns 7, while 20 shows the error and
    // returns 0.
    if (picked >= 1 && picked <= highestNumber)
        return picked;
    dialogs().showError(parent, QStringLiteral("ERROR"),
                        QStringLiteral("%1 lies beyond the port numbers 1 to %2.").arg(port.systemName).arg(highestNumber));
    return 0;
}
#else
int linkedNumber(QWidget* parent, int number, const SerialPortEntry& port)
{
    const QString link = PortLinkPath(number);
    // The first try passes false; only after the user agrees to move an existing link does the
    // second pass true.
    PortLinkResult result = LinkPortNumber(number, port.device, false);
    if (result == PortLinkResult::LinkedElsewhere) {
        const QString question = QStringLiteral("%1 names %2 now.\nMake it name %3 instead?")
                                     .arg(portName(number), QFileInfo(link).symLinkTarget(), port.device);
        if (!dialogs().askOkCancel(parent, QStringLiteral("Warning"), question))
            return 0;
        result = LinkPortNumber(number, port.device, true);
    }
    switch (result) {
    case PortLinkResult::Linked:
    // An existing link to this device also returns the number, so the caller opens the port
    // afresh.
    case PortLinkResult::AlreadyLinked:
        return number;
    case PortLinkResult::NotALink:
        dialogs().showError(parent, QStringLiteral("ERROR"),
                            QStringLiteral("%1 is not a link; it was left as it is.").arg(link));
        return 0;
    case PortLinkResult::LinkedElsewhere:
    // Still linked elsewhere after the second try, which counts as a failure.
    case PortLinkResult::Failed:
        break;
    }
    dialogs().showError(parent, QStringLiteral("ERROR"), QStringLiteral("Cannot make the link %1.").arg(link));
    return 0;
}
#endif

} // namespace

QToolButton* NewPortListButton(QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("ButtonPorts"));
    button->setText(QStringLiteral("…"));
    button->setAccessibleName(QStringLiteral("Serial ports"));
    button->setToolTip(QStringLiteral("Choose the port from the serial ports of this computer"));
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

int PickPortFor(QWidget* parent, int number, int highestNumber)
{
    const QList<SerialPortEntry> ports = KnownSerialPorts();
    // The mark and the answer are both indexes into this one list, so it must not be fetched again
    // in between.
    const int choice = dialogs().choosePort(parent, portName(number), ports, EntryNamedBy(number, ports));
    if (choice < 0 || choice >= ports.size())
        return 0;
    return TiePortTo(parent, number, ports[choice], highestNumber);
}

int TiePortTo(QWidget* parent, int number, const SerialPortEntry& port, int highestNumber)
{
#ifdef Q_OS_WIN
    Q_UNUSED(number);
    return pickedNumber(parent, port, highestNumber);
#else
    Q_UNUSED(highestNumber);
    return linkedNumber(parent, number, port);
#endif
}
