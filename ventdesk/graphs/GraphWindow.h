#pragma once
#include <QWidget>

// The Graph window: four diagnostic graphs drawn from the values. Created hidden
// at start; closing it only hides it.
class TForm4 final : public QWidget {
    Q_OBJECT
public:
    explicit TForm4(QWidget* parent = nullptr);
    ~TForm4() override;
};

extern TForm4* Form4;
