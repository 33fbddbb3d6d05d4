#include "OverviewWindow.h"

#include "ScreenFit.h"
#include "ClassicFont.h"
#include "PageRows.h"
#include "PanelChoice.h"
#include "ParamIds.h"
#include "PicturePlaces.h"
#include "ValueStore.h"

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <utility>

TForm2* Form2 = nullptr;

namespace {

constexpr int ImageTop = 32; // every picture lies at top 32 of its panel
const QRect PanelBox(32, 40, 840, 515);
const QColor Teal(0x00, 0x80, 0x80), Red(0xFF, 0x00, 0x00), Green(0x00, 0x80, 0x00);

// A picture from its PNG files, the one at twice the size where a pixel holds more than one
// device pixel. Read at its first paint, so that hidden panels cost nothing, and scaled once
// to the widget's device pixels and kept, so that the labels on it repaint without drawing
// the picture again.
class PictureView final : public QWidget {
public:
    PictureView(const char* picture, QWidget* parent) : QWidget(parent), m_picture(picture) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        const qreal ratio = devicePixelRatioF();
        if (m_cache.size() != size() * ratio) {
            m_cache = QPixmap(size() * ratio);
            m_cache.setDevicePixelRatio(ratio);
            m_cache.fill(Qt::white);
            QPainter cachePainter(&m_cache);
            cachePainter.setRenderHint(QPainter::SmoothPixmapTransform);
            cachePainter.drawImage(rect(), QImage(PictureFile(m_picture, ratio > 1 ? 2 : 1)));
        }
        QPainter(this).drawPixmap(0, 0, m_cache);
    }

private:
    const char* m_picture;
    QPixmap m_cache;
};

// A filled circle, green on green: a damper that is open, a heat wheel that turns.
class CircleShape final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Green, 1));
        painter.setBrush(Green);
        painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

QFont labelFont(int pixels)
{
    QFont font = ClassicFont(8);
    font.setPixelSize(pixels);
    font.setBold(true);
    return font;
}

// The colour of a label's text while its value is live.
QColor liveColour(ItemLook look) { return look == ItemLook::Value ? Teal : Red; }

void setTextColour(QLabel* label, const QColor& colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

QLabel* newLabel(const QString& text, ItemLook look, int pixels, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(labelFont(pixels));
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, Qt::white);
    label->setPalette(palette);
    setTextColour(label, liveColour(look));
    label->setAutoFillBackground(true);
    return label;
}

QWidget* newItem(const OverviewRole& role, QWidget* parent)
{
    QWidget* item = nullptr;
    switch (role.look) {
    case ItemLook::Value: item = newLabel(QStringLiteral("XXX"), role.look, 13, parent); break;
    case ItemLook::Alarm: item = newLabel(QStringLiteral("XXX"), role.look, 21, parent); break;
    case ItemLook::ExchangerFrost: item = newLabel(QStringLiteral("Frost"), role.look, 21, parent); break;
    case ItemLook::Lamp: item = new CircleShape(parent); break;
    }
    // A label's text is its accessible name, so screen readers read the value; what it
    // stands for goes into the description. A lamp has no text: its meaning is its name.
    if (role.look == ItemLook::Lamp)
        item->setAccessibleName(QString::fromLatin1(role.description));
    else
        item->setAccessibleDescription(QString::fromLatin1(role.description));
    // Hidden until the values say otherwise: lamps and the exchanger's frost text.
    if (role.text == ItemText::Fixed)
        item->hide();
    return item;
}

const ItemPlace* placeOf(const std::vector<ItemPlace>& places, const char* name)
{
    for (const ItemPlace& place : places)
        if (place.item == QLatin1String(name))
            return &place;
    return nullptr;
}

PanelVisibility panelsShown(const std::array<QFrame*, OverviewPanelCount>& panels)
{
    PanelVisibility shown{};
    for (int panel = 0; panel < OverviewPanelCount; ++panel)
        shown[panel] = !panels[panel]->isHidden();
    return shown;
}

} // namespace

TForm2::TForm2(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Overview"));
    setFont(ClassicFont(8));
    setFixedSize(901, 579);
    move(567, 26);

    BitBtnLiRe = new QPushButton(QStringLiteral("Left <-> Right"), this);
    BitBtnLiRe->setObjectName(QStringLiteral("BitBtnLiRe"));
    BitBtnLiRe->setGeometry(24, 0, 145, 33);
    connect(BitBtnLiRe, &QPushButton::clicked, this, &TForm2::BitBtnLiReClick);

    for (int panel = 0; panel < OverviewPanelCount; ++panel)
        createPanel(panel);
    setPanels(InitialPanels);
    ScreenFit::install(this);
}

TForm2::~TForm2()
{
    if (Form2 == this)
        Form2 = nullptr;
}

void TForm2::createPanel(int panel)
{
    const OverviewPanelInfo& info = OverviewPanels[panel];
    auto* frame = new QFrame(this);
    frame->setObjectName(QLatin1String(info.panelName));
    frame->setGeometry(PanelBox);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, Qt::white);
    frame->setPalette(palette);
    frame->setAutoFillBackground(true);
    m_panels[panel] = frame;

    auto* image = new PictureView(info.picture, frame);
    image->setObjectName(QLatin1String(info.imageName));
    image->setAccessibleName(QString::fromLatin1(info.description));
    const QPoint origin(info.imageLeft, ImageTop);
    image->setGeometry(QRect(origin, QSize(info.imageWidth, info.imageHeight)));

    QString error;
    const auto table = PicturePlaces(info.picture, &error);
    if (!table)
        qWarning("Overview picture %s: %s", info.picture, qPrintable(error));
    const std::vector<ItemPlace> places = table.value_or(std::vector<ItemPlace>{});
    for (int role = 0; role < OverviewRoleCount; ++role) {
        const char* name = OverviewRoles[role].names[panel];
        if (name == nullptr)
            continue;
        QWidget* item = newItem(OverviewRoles[role], frame);
        item->setObjectName(QLatin1String(name));
        if (const ItemPlace* place = placeOf(places, name)) {
            item->setGeometry(place->box.translated(origin));
            if (auto* label = qobject_cast<QLabel*>(item))
                label->setAlignment(place->align);
        }
        m_items[role][panel] = item;
    }
}

void TForm2::setPanels(const PanelVisibility& shown)
{
    for (int panel = 0; panel < OverviewPanelCount; ++panel)
        m_panels[panel]->setVisible(shown[panel]);
}

void TForm2::showChosenPanel()
{
    setPanels(ChoosePanels(panelsShown(m_panels), ParamValues[ParamId::HeatExchanger],
                           ParamValues[ParamId::BypassPosition]));
    show();
}

void TForm2::BitBtnLiReClick() { setPanels(SwapLeftRight(panelsShown(m_panels))); }

void TForm2::ProcessBlockStored()
{
    if (isVisible())
        RefreshOverview();
    else
        m_refreshDue = true;
}

// Before the first paint: the window never shows what it held when it was hidden.
void TForm2::showEvent(QShowEvent* event)
{
    if (std::exchange(m_refreshDue, false))
        RefreshOverview();
    QWidget::showEvent(event);
}

// The values that went stale are written first, so that the grey ones are the latest.
void TForm2::ValuesTurnedStale()
{
    if (std::exchange(m_refreshDue, false))
        RefreshOverview();
    m_stale = true;
    setItemsLive(false);
}

// Live: every label in its own colour. Stale: every label in the pages' stale grey and every
// lamp out; the next refresh sets the lamps from the values again.
void TForm2::setItemsLive(bool live)
{
    for (int role = 0; role < OverviewRoleCount; ++role) {
        const ItemLook look = OverviewRoles[role].look;
        for (QWidget* item : m_items[role]) {
            if (item == nullptr)
                continue;
            if (look == ItemLook::Lamp) {
                if (!live)
                    item->hide();
            } else {
                setTextColour(static_cast<QLabel*>(item), live ? liveColour(look) : StaleGrey);
            }
        }
    }
}

// Panel by panel in the order of the panels, then the filter pressures of all panels, then
// T6 and T7 and their visibility; each text is made once and shared by its six labels.
// All texts are made before any label changes, and the whole refresh runs within one tick
// of the GUI thread, so no paint shows old and new values side by side; what the order
// decides is what a label holds when it turns visible. Each item gets its text before its
// visibility, and T6 and T7, shown or hidden by their function setting, turn visible only
// after every text is written: a label never appears with its old value, neither on the
// screen nor to a screen reader, which hears of a label as it appears.
void TForm2::RefreshOverview()
{
    if (m_stale) {
        m_stale = false;
        setItemsLive(true);
    }
    std::array<QString, OverviewRoleCount> texts;
    std::array<bool, OverviewRoleCount> shown{};
    for (int role = 0; role < OverviewRoleCount; ++role) {
        if (OverviewRoles[role].text != ItemText::Fixed)
            texts[role] = RoleText(OverviewRoles[role]);
        shown[role] = RoleShown(OverviewRoles[role]);
    }
    const auto write = [&](int role, int panel) {
        QWidget* item = m_items[role][panel];
        if (item == nullptr)
            return;
        if (OverviewRoles[role].text != ItemText::Fixed)
            static_cast<QLabel*>(item)->setText(texts[role]);
        if (OverviewRoles[role].shown != ItemShown::Always)
            item->setVisible(shown[role]);
    };
    const auto later = [](int role) {
        return role == RoleSupplyFilter || role == RoleExhaustFilter || role == RoleT6 || role == RoleT7;
    };
    for (int panel = 0; panel < OverviewPanelCount; ++panel)
        for (int role = 0; role < OverviewRoleCount; ++role)
            if (!later(role))
                write(role, panel);
    for (int panel = 0; panel < OverviewPanelCount; ++panel) {
        write(RoleSupplyFilter, panel);
        write(RoleExhaustFilter, panel);
    }
    for (int panel = 0; panel < OverviewPanelCount; ++panel) {
        static_cast<QLabel*>(m_items[RoleT6][panel])->setText(texts[RoleT6]);
        static_cast<QLabel*>(m_items[RoleT7][panel])->setText(texts[RoleT7]);
    }
    for (int panel = 0; panel < OverviewPanelCount; ++panel) {
        m_items[RoleT6][panel]->setVisible(shown[RoleT6]);
        m_items[RoleT7][panel]->setVisible(shown[RoleT7]);
    }
}
