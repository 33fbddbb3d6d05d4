#include "GraphWindow.h"

TForm4* Form4 = nullptr;

TForm4::TForm4(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Graph's"));
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    setFixedSize(738, 498); // outer 754 x 537 with the frame
    move(953, 305);
}

TForm4::~TForm4()
{
    if (Form4 == this)
        Form4 = nullptr;
}
