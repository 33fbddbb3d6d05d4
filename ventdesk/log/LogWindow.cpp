#include "LogWindow.h"

bool LoggingActive = false;
TForm3* Form3 = nullptr;

TForm3::TForm3(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Log"));
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    setMinimumSize(870, 640);
}

TForm3::~TForm3()
{
    if (Form3 == this)
        Form3 = nullptr;
}
