#pragma once
#include <QLabel>

// "Open" or "Closed" in teal beside a port number: how both programs show whether
// their serial port is open.
class PortStateLabel final : public QLabel {
    Q_OBJECT
public:
    explicit PortStateLabel(QWidget* parent = nullptr);
    void showOpen(bool open);
};
