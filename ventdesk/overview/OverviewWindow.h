#pragma once
#include <QWidget>

// The Overview window: the picture of the unit with live values. Created hidden
// at start; closing it only hides it.
class TForm2 final : public QWidget {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;
};

extern TForm2* Form2;

// Writes the live values onto the picture of the unit; DeviceLink calls it after every
// process reply. The picture and its labels are still to come, so nothing is written yet.
void RefreshOverview();
