#include "GraphWindow.h"

#include "ClassicFont.h"

#include <QFrame>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTimer>
#include <iterator>

TForm4* Form4 = nullptr;

namespace {

constexpr int RedrawPeriodMs = 2000;

// The tabs in order, each with the menu page whose graph it draws.
struct GraphTab {
    const char* caption;
    int menu;
};
constexpr GraphTab GraphTabs[] = {
    {"M2 Ventilation", 2}, {"M10 Heatline", 10}, {"M60 Time clock", 60}, {"M70 Filters", 70}};

int tabOfMenu(int menu)
{
    for (int tab = 0; tab < int(std::size(GraphTabs)); ++tab)
        if (GraphTabs[tab].menu == menu)
            return tab;
    return -1;
}

} // namespace

bool HasGraphFor(int menu) { return tabOfMenu(menu) >= 0; }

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
    for (const GraphTab& tab : GraphTabs)
        TabControl1->addTab(QLatin1String(tab.caption));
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

void TForm4::showGraphFor(int menu)
{
    if (const int tab = tabOfMenu(menu); tab >= 0) {
        const QSignalBlocker quiet(TabControl1); // the change is reported below, once
        TabControl1->setCurrentIndex(tab);
    }
    show();
    TabControl1Change(this);
}

void TForm4::TabControl1Change(QObject*)
{
    Timer1->start(); // restarts the period
}
