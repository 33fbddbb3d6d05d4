#include "OverviewWindow.h"

#include "ClassicFont.h"

TForm2* Form2 = nullptr;

TForm2::TForm2(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Overview"));
    setFont(ClassicFont(8));
    setFixedSize(901, 579);
    move(567, 26);
}

TForm2::~TForm2()
{
    if (Form2 == this)
        Form2 = nullptr;
}

void RefreshOverview() {}
