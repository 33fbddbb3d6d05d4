#include "PageControl.h"

#include <QButtonGroup>
#include <QStackedWidget>
#include <QToolButton>

namespace {
constexpr int TabHeight = 18;   // one line of tab buttons
constexpr int TabPadding = 12;  // text margin inside a tab button
constexpr int TabGap = 1;
} // namespace

PageControl::PageControl(QWidget* parent)
    : QWidget(parent), m_tabs(new QButtonGroup(this)), m_pages(new QStackedWidget(this))
{
    m_tabs->setExclusive(true);
    m_pages->setFrameShape(QFrame::StyledPanel);
    connect(m_tabs, &QButtonGroup::idClicked, this, &PageControl::setCurrentIndex);
}

int PageControl::addPage(QWidget* page, const QString& caption)
{
    auto* button = new QToolButton(this);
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
    const int top = m_buttons.isEmpty() ? 0 : y + TabHeight + TabGap;
    m_pages->setGeometry(0, top, width(), height() - top);
}
