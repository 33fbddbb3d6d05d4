#pragma once
#include <QWidget>

// True while a log run is sampling; the main window asks before closing then.
extern bool LoggingActive;

// The Log window: process values recorded over time. Created hidden at start;
// closing it only hides it, and a run goes on while it is hidden.
class TForm3 final : public QWidget {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);
    ~TForm3() override;
};

extern TForm3* Form3;
