#include "GraphWindow.h"

#include "ClassicFont.h"

#include <QFrame>
#include <QTabBar>
#include <QTimer>

TForm4* Form4 = nullptr;

namespace {
constexpr int RedrawPeriodMs = 2000;
} // namespace

TForm4::TForm4(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Graph's"));
    setFont(ClassicFont(8));
    setFixedSize(738, 498); // outer 754 x 537 with the frame
    move(953, 305);

    auto* client = new QFrame(this);
    client->setFrameShape(QFrame::StyledPanel);
    client->setGeometry(8, 28, 721, 461);
    TabControl1 = new QTabBar(this);
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    TabControl1->setGeometry(8, 8, 721, 21);
    TabControl1->setExpanding(false);
    for (const char* caption : {"M2 Ventilation", "M10 Heatline", "M60 Time clock", "M70 Filters"})
        TabControl1->addTab(QLatin1String(caption));
    connect(TabControl1, &QTabBar::currentChanged, this, [this] { TabControl1Change(TabControl1); });

    Timer1 = new QTimer(this);
    Timer1->setInterval(RedrawPeriodMs);
    Timer1->start();
}

TForm4::~TForm4()
{
    if (Form4 == this)
        Form4 = nullptr;
}

void TForm4::TabControl1Change(QObject*)
{
    Timer1->start(); // restarts the period
}
