/*
 * Shows the given serial ports as rows of a tree, with the row already in use preselected, and
 * reports the selection as an index into the caller's list. The helpers above the dialog turn a
 * port's ids and description into display text. The dialog works on the list it was given and does
 * not refresh it while open.
 */
#include "PortListDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

QString UsbIdText(const SerialPortEntry& port)
{
    // Both ids are needed: a port with just one of them shows an empty cell.
    if (!port.vendorId || !port.productId)
        return {};
    // Each id is padded to four hex digits, so vendor 0x403 reads "0403" and not "403".
    return QStringLiteral("%1:%2").arg(*port.vendorId, 4, 16, QLatin1Char('0')).arg(*port.productId, 4, 16, QLatin1Char('0'));
}

QString PortListName(const SerialPortEntry& port)
{
    if (port.description.isEmpty())
        return port.systemName;
    if (port.description.contains(port.systemName))
        return port.description;
    // Both values go in through one arg() call, so a "%1" or "%2" inside a port's name is not
    // taken for a place to fill.
    return QStringLiteral("%1 (%2)").arg(port.systemName, port.description);
}

PortListDialog::PortListDialog(const QString& portName, const QList<SerialPortEntry>& ports, int marked, QWidget* parent)
    : QDialog(parent), m_list(new QTreeWidget(this))
{
    setWindowTitle(QStringLiteral("Serial ports"));
#ifdef Q_OS_WIN
    // The number is the port's own name: picking another port picks another number.
    const QString choose = QStringLiteral("Choose the port to use instead of %1:");
#else
    // The number is the program's: picking a port ties the number to it.
    const QString choose = QStringLiteral("Choose the port that %1 is to use:");
#endif
    auto* intro = new QLabel(ports.isEmpty() ? QStringLiteral("No serial port found. Plug the adapter in and open this list again.")
                                             : choose.arg(portName),
                             this);
    intro->setObjectName(QStringLiteral("LabelPortListIntro"));

    m_list->setObjectName(QStringLiteral("ListPorts"));
    m_list->setAccessibleName(QStringLiteral("Serial ports"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QStringLiteral("Port"), QStringLiteral("Now"), QStringLiteral("Description"),
                             QStringLiteral("Manufacturer"), QStringLiteral("Serial number"), QStringLiteral("USB id")});
    // Rows are added in the order of `ports` and never sorted, so a row's index is its port's
    // index; chosen() depends on that.
    for (int i = 0; i < ports.size(); ++i) {
        const SerialPortEntry& port = ports[i];
        auto* row = new QTreeWidgetItem(m_list, {port.systemName, i == marked ? portName : QString(), port.description,
                                                 port.manufacturer, port.serialNumber, UsbIdText(port)});
        row->setToolTip(0, port.device);
    }
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // With -1 or an index out of range the first row is selected, so OK has a row to take whenever
    // there are ports.
    if (marked >= 0 && marked < ports.size())
        m_list->setCurrentItem(m_list->topLevelItem(marked));
    else if (!ports.isEmpty())
        m_list->setCurrentItem(m_list->topLevelItem(0));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setEnabled(!ports.isEmpty());
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QTreeWidget::itemActivated, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    resize(640, 260);
    m_list->setFocus();
}

// With no ports there is no current item, which gives -1. The selection outlives Cancel, so the
// caller must check the dialog's result before using this index.
int PortListDialog::chosen() const { return m_list->indexOfTopLevelItem(m_list->currentItem()); }
