#include "LogWindow.h"

#include "ClassicFont.h"

bool LoggingActive = false;
TForm3* Form3 = nullptr;

TForm3::TForm3(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Log"));
    setFont(ClassicFont(8));
    setMinimumSize(870, 640);
}

TForm3::~TForm3()
{
    if (Form3 == this)
        Form3 = nullptr;
}
