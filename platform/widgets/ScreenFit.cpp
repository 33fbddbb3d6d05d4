#include "ScreenFit.h"

#include "WindowPlace.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// The frame of a usual desktop's window, for as long as no frame can be asked for.
const QMargins UsualFrame(8, 31, 8, 8);

// Until a window is on the screen some platforms (X11) cannot tell its frame; then the
// frame of a window already there tells it, or else the usual one.
QMargins frameMargins(const QWidget* window)
{
    if (const QWindow* handle = window->windowHandle(); handle && !handle->frameMargins().isNull())
        return handle->frameMargins();
    for (const QWidget* other : QApplication::topLevelWidgets())
        if (other != window && other->windowType() == Qt::Window && other->isVisible() && other->windowHandle())
            return other->windowHandle()->frameMargins();
    return UsualFrame;
}

QList<QRect> availableAreas()
{
    QList<QRect> areas;
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        areas << primary->availableGeometry();
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen())
            areas << screen->availableGeometry();
    return areas;
}

} // namespace

ScreenFit* ScreenFit::install(QWidget* window) { return new ScreenFit(window); }

ScreenFit* ScreenFit::of(const QWidget* window)
{
    return window->findChild<ScreenFit*>(QStringLiteral("ScreenFit"), Qt::FindDirectChildrenOnly);
}

ScreenFit::ScreenFit(QWidget* window)
    : QObject(window), m_window(window), m_design(window->pos(), window->size()),
      m_fixedSize(window->minimumSize() == window->maximumSize())
{
    setObjectName(QStringLiteral("ScreenFit"));
    const QList<QWidget*> controls = window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // Made inside the window first, so that moving the controls keeps their tab order.
    m_scroll = new QScrollArea(window);
    m_scroll->setObjectName(window->objectName() + QStringLiteral("Scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setFocusPolicy(Qt::NoFocus); // Tab goes to the controls, which it scrolls into view
    m_scroll->setWidgetResizable(true);
    m_surface = new QWidget;
    m_surface->setObjectName(window->objectName() + QStringLiteral("Surface"));
    m_surface->setMinimumSize(window->minimumSize().isEmpty() ? window->size() : window->minimumSize());
    m_surface->setMaximumSize(window->maximumSize());
    m_scroll->setWidget(m_surface);
    if (QLayout* laidOut = window->layout())
        m_surface->setLayout(laidOut); // a window laid out by a layout keeps it, on the surface
    for (QWidget* control : controls)
        if (!control->isWindow())
            control->setParent(m_surface);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
    window->installEventFilter(this);
}

bool ScreenFit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window)
        return false;
    // The show event comes before the window appears: it appears where it is put here.
    if (event->type() == QEvent::Show && !event->spontaneous() && !m_placed) {
        m_placed = true;
        place();
    } else if (m_frameGuessed && m_window->isVisible()) {
        // The window system put the inside of the window where its frame was asked for (X11
        // before the window appears): once the frame is known, the window is placed again.
        if (const QWindow* handle = m_window->windowHandle(); handle && !handle->frameMargins().isNull()) {
            m_frameGuessed = false;
            place();
        }
    }
    return false;
}

void ScreenFit::place()
{
    const QWindow* handle = m_window->windowHandle();
    m_frameGuessed = !handle || handle->frameMargins().isNull();
    const QMargins frame = frameMargins(m_window);
    const auto framed = [&](const QRect& place) { return QRect(place.topLeft(), place.size().grownBy(frame)); };
    const auto inside = [&](const QRect& outer) { return QRect(outer.topLeft(), outer.size().shrunkBy(frame)); };
    WindowPlaceRequest request{framed(m_design), {}, availableAreas(), m_keepVisible ? m_keepVisible() : QRect()};
    // Cut in one direction, the window gets room for the scroll bar in the other where it can.
    const QRect whole = request.design;
    const QRect cut = PlaceWindow(request);
    const int bar = m_window->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    request.design.setSize(whole.size() + QSize(cut.height() < whole.height() ? bar : 0, cut.width() < whole.width() ? bar : 0));
    m_designPlace = inside(PlaceWindow(request));
    QRect chosen = m_designPlace;
    if (m_remembered.isValid()) {
        // A window of fixed size keeps its size; another one not below its smallest.
        const QSize size = m_fixedSize ? m_design.size() : m_remembered.size().expandedTo(m_window->minimumSize());
        request.remembered = framed(QRect(m_remembered.topLeft(), size));
        chosen = inside(PlaceWindow(request));
    }
    if (m_fixedSize)
        m_window->setFixedSize(chosen.size());
    else
        m_window->setMinimumSize(m_window->minimumSize().boundedTo(chosen.size())); // smaller, it scrolls
    m_window->resize(chosen.size());
    m_window->move(chosen.topLeft());
    m_placedAt = QRect(chosen.topLeft(), m_window->size());
}

QRect ScreenFit::placeToRemember() const
{
    if (!m_placed || (m_window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        return m_remembered;
    const bool notMoved = m_window->size() == m_placedAt.size() && m_window->pos() == m_placedAt.topLeft();
    if (notMoved)
        return m_placedAt == m_designPlace ? QRect() : m_placedAt;
    return QRect(m_window->pos(), m_window->size());
}
