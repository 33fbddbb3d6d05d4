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
