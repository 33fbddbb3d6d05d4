#include "PageControl.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QButtonGroup>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <utility>

namespace {

constexpr int TabHeight = 18;   // one line of tab buttons
constexpr int TabPadding = 12;  // text margin inside a tab button
constexpr int TabGap = 1;

// A tab button, told apart from other tool buttons by the accessibility factory.
class PageTabButton final : public QToolButton {
    Q_OBJECT
public:
    using QToolButton::QToolButton;
};

// Screen readers see a tab button as a page tab named by its caption, selected
// while its page is shown, that can be pressed.
class PageTabAccessible final : public QAccessibleWidget {
public:
    explicit PageTabAccessible(QWidget* tab) : QAccessibleWidget(tab, QAccessible::PageTab) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return button()->text();
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectable = true;
        s.selected = button()->isChecked();
        return s;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override
    {
        if (action == pressAction() && button()->isEnabled())
            button()->click();
    }

private:
    QToolButton* button() const { return static_cast<QToolButton*>(widget()); }
};

QAccessibleInterface* pageTabFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("PageTabButton") && object && object->isWidgetType())
        return new PageTabAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

PageControl::PageControl(QWidget* parent)
    : QWidget(parent), m_tabs(new QButtonGroup(this)), m_pages(new QStackedWidget(this))
{
    static const bool accessible = [] {
        QAccessible::installFactory(pageTabFactory);
        return true;
    }();
    (void)accessible;
    m_tabs->setExclusive(true);
    m_pages->setFrameShape(QFrame::StyledPanel);
    connect(m_tabs, &QButtonGroup::idClicked, this, &PageControl::setCurrentIndex);
    // Ctrl+Tab and Ctrl+Shift+Tab from anywhere in the window, as in a standard tab widget.
    const std::pair<QKeySequence, int> cycles[] = {{QKeySequence(Qt::CTRL | Qt::Key_Tab), +1},
                                                   {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
                                                   {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1}};
    for (const auto& [keys, direction] : cycles) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, step = direction] { cycle(step); });
    }
}

// The tab takes the focus, as a click gives it.
void PageControl::cycle(int direction)
{
    if (count() == 0)
        return;
    const int index = (currentIndex() + direction + count()) % count();
    m_buttons[index]->setFocus(Qt::TabFocusReason);
    setCurrentIndex(index);
}

int PageControl::addPage(QWidget* page, const QString& caption)
{
    auto* button = new PageTabButton(this);
    button->setText(caption);
    button->setCheckable(true);
    button->setAutoRaise(false);
    button->setFocusPolicy(Qt::StrongFocus); // a click takes the focus from the page left behind
    const int index = m_pages->addWidget(page);
    m_tabs->addButton(button, index);
    m_buttons << button;
    if (index == 0)
        button->setChecked(true);
    layoutTabs();
    return index;
}

int PageControl::count() const { return m_pages->count(); }

QWidget* PageControl::page(int index) const { return m_pages->widget(index); }

QString PageControl::tabText(int index) const { return m_buttons.value(index) ? m_buttons[index]->text() : QString(); }

int PageControl::currentIndex() const { return m_pages->currentIndex(); }

void PageControl::setCurrentIndex(int index)
{
    if (index < 0 || index >= count())
        return;
    m_buttons[index]->setChecked(true);
    if (index == m_pages->currentIndex())
        return;
    // A focus left on the old page would pass, as the page hides, to the first field of
    // the new one, and entering a field opens its editing panel: the tab takes it first.
    const QWidget* focus = QApplication::focusWidget();
    if (focus && m_pages->currentWidget() && m_pages->currentWidget()->isAncestorOf(focus))
        m_buttons[index]->setFocus(Qt::TabFocusReason);
    m_pages->setCurrentIndex(index);
    emit currentChanged(index);
}

void PageControl::resizeEvent(QResizeEvent*) { layoutTabs(); }

// Fills each line with as many tabs as fit, then puts the pages below the last line.
void PageControl::layoutTabs()
{
    int x = 0;
    int y = 0;
    for (QAbstractButton* button : std::as_const(m_buttons)) {
        const int width = button->fontMetrics().horizontalAdvance(button->text()) + TabPadding;
        if (x > 0 && x + width > this->width()) {
            x = 0;
            y += TabHeight + TabGap;
        }
        button->setGeometry(x, y, width, TabHeight);
        x += width + TabGap;
    }
    int top = m_buttons.isEmpty() ? 0 : y + TabHeight + TabGap;
    if (m_bar) {
        m_bar->setGeometry(0, top, width(), m_bar->height());
        top += m_bar->height();
    }
    m_pages->setGeometry(0, top, width(), height() - top);
    if (m_overlay)
        m_overlay->setGeometry(m_pages->geometry());
}

void PageControl::setBar(QWidget* bar)
{
    m_bar = bar;
    bar->setParent(this);
    layoutTabs();
}

void PageControl::setOverlay(QWidget* overlay)
{
    m_overlay = overlay;
    overlay->setParent(this);
    overlay->raise();
    layoutTabs();
}

#include "PageControl.moc"
