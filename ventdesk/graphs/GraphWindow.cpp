#include "GraphWindow.h"

#include "ScreenFit.h"
#include "ClassicFont.h"
#include "Dialogs.h"
#include "GraphCanvas.h"
#include "Graphs.h"
#include "FileAccess.h"
#include "PageRows.h"
#include "ValueStore.h"

#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QShowEvent>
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
// The position in this table is both the tab bar's index and the number DrawGraphOfTab switches
// on, so a change of order has to be matched there.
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

void DrawSettingsNotRead(QPainter& painter)
{
    constexpr int Padding = 8;     // pixels around the text
    constexpr int MiddleTop = 186; // across the middle, between two grid lines of the airflow graph
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(16);
    font.setBold(true);
    painter.save();
    painter.setFont(font);
    const QString text = QLatin1String(SettingsNotReadText);
    QRect box = painter.fontMetrics().boundingRect(text).adjusted(-Padding, -Padding / 2, Padding, Padding / 2);
    box.moveTo((GraphWidth - box.width()) / 2, MiddleTop);
    painter.setPen(QPen(Qt::red, 2));
    painter.setBrush(Qt::white);
    painter.drawRect(box);
    painter.drawText(box, Qt::AlignCenter, text);
    painter.restore();
}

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

    // In the window's own words too, for screen readers and whoever reads no picture.
    LabelSettingsNotRead = new QLabel(QLatin1String(SettingsNotReadText), this);
    LabelSettingsNotRead->setObjectName(QStringLiteral("LabelSettingsNotRead"));
    LabelSettingsNotRead->setGeometry(384, 8, 336, 21); // right of the tabs
    QPalette red = LabelSettingsNotRead->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    LabelSettingsNotRead->setPalette(red);
    QFont bold = LabelSettingsNotRead->font();
    bold.setBold(true);
    LabelSettingsNotRead->setFont(bold);
    LabelSettingsNotRead->setVisible(ControlBlockKnown == 0);

    // In the pages' stale grey, as the values would be drawn if they were drawn.
    LabelMeasuredNotLive = new QLabel(QLatin1String(MeasuredNotLiveText), this);
    LabelMeasuredNotLive->setObjectName(QStringLiteral("LabelMeasuredNotLive"));
    LabelMeasuredNotLive->setGeometry(16, 472, GraphWidth, 16); // under the picture, inside the frame
    QPalette grey = LabelMeasuredNotLive->palette();
    grey.setColor(QPalette::WindowText, StaleGrey);
    LabelMeasuredNotLive->setPalette(grey);
    LabelMeasuredNotLive->setVisible(ProcessValuesStale != 0);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(16, 32, GraphWidth, GraphHeight);
    Image1->setAccessibleName(QStringLiteral("Graph"));
    Image1->setFocusPolicy(Qt::StrongFocus); // so that the menu key opens its menu
    Image1->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* copy = new QAction(QStringLiteral("Copy graph"), Image1);
    copy->setShortcut(QKeySequence::Copy);
    connect(copy, &QAction::triggered, this, &TForm4::copyGraph);
    auto* save = new QAction(QStringLiteral("Save graph as PNG\u2026"), Image1);
    save->setShortcut(QKeySequence::Save);
    connect(save, &QAction::triggered, this, &TForm4::saveGraph);
    Image1->addActions({copy, save});

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(RedrawPeriodMs);
    connect(Timer1, &QTimer::timeout, this, &TForm4::Timer1Timer);
    Timer1->start();
    ScreenFit::install(this);
}

TForm4::~TForm4()
{
    // Clears the global pointer so that it does not dangle, but only if it refers to this window.
    if (Form4 == this)
        Form4 = nullptr;
}

void TForm4::showGraphFor(int menu)
{
    // A menu page without a graph gives -1 and leaves the current tab as it is.
    if (const int tab = tabOfMenu(menu); tab >= 0) {
        const QSignalBlocker quiet(TabControl1); // the change is reported below, once
        TabControl1->setCurrentIndex(tab);
    }
    show();
    // If the window is already visible, show() brings no show event, so this call does the
    // drawing. If it was hidden, FormShow has made the bitmap by now.
    TabControl1Change(this);
}

void TForm4::TabControl1Change(QObject*)
{
    // Stopping and starting begins a new full period, so a timed redraw does not follow right
    // behind this one.
    Timer1->stop();
    redraw();
    Timer1->start();
}

void TForm4::SettingsKnownChanged()
{
    if (isVisible())
        redraw();
}

void TForm4::MeasuredLiveChanged()
{
    if (isVisible() && m_drawnLive != (ProcessValuesStale == 0))
        redraw();
}

void TForm4::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous()) // not when the window comes back from being minimised
        FormShow();
}

void TForm4::FormShow()
{
    // True on the first show only; later shows reuse the bitmap.
    if (m_bitmap.isNull()) {
        m_bitmap = QImage(GraphWidth, GraphHeight, QImage::Format_RGB32);
        m_bitmap.fill(GraphColour::ButtonFace());
        Image1->setPixmap(QPixmap::fromImage(m_bitmap));
    }
    Timer1->stop();
    redraw();
    Timer1->start();
}

void TForm4::Timer1Timer()
{
    if (isVisible())
        redraw();
}

void TForm4::redraw()
{
    if (m_bitmap.isNull())
        return; // nothing to draw on before the first show
    // Settings that nobody read (at start, after a loss, a change of port or a wrong echo)
    // are drawn all the same, but never as if they were the controller's. Measured values
    // that no reply carried for two poll periods are left out, as a report leaves them out.
    const bool unknown = ControlBlockKnown == 0;
    GraphValues values = StoreGraphValues();
    values.measuredKnown = m_drawnLive = ProcessValuesStale == 0;
    {
        QPainter painter(&m_bitmap);
        DrawGraphOfTab(painter, TabControl1->currentIndex(), values);
        if (unknown)
            DrawSettingsNotRead(painter);
    }
    Image1->setPixmap(QPixmap::fromImage(m_bitmap));
    LabelSettingsNotRead->setVisible(unknown);
    LabelMeasuredNotLive->setVisible(!m_drawnLive);
}

// QImage shares its pixels until one side writes, so a later redraw does not alter the picture on
// the clipboard.
void TForm4::copyGraph() { QGuiApplication::clipboard()->setImage(m_bitmap); }

void TForm4::saveGraph()
{
    const QString path = dialogs().chooseSaveFile(
        this, {QStringLiteral("Save graph as PNG"), QStringLiteral("PNG image|*.png"), QStringLiteral("png"), true,
               QStringLiteral("pictures")});
    if (path.isEmpty())
        return;
    // The PNG is encoded in memory first, so that WriteFileSafely receives the whole content in
    // one call and a failed write is reported in one place.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    m_bitmap.save(&buffer, "PNG");
    if (!WriteFileSafely(path, png))
        ShowCannotWrite(this);
}
