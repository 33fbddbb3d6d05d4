#pragma once
#include <QLabel>

// "Open" or "Closed" in teal beside a port number: how both programs show whether
// their serial port is open.
class PortStateLabel final : public QLabel {
    Q_OBJECT
public:
    explicit PortStateLabel(QWidget* parent = nullptr);
    // A closed port carries `reason` as its tooltip, status tip and accessible
    // description, so that why it stays closed is at hand without a box popping up.
    void showOpen(bool open, const QString& reason = {});
};
