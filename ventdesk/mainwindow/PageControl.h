#pragma once
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QStackedWidget;

// Pages with button-style tabs that wrap into as many lines as they need, so
// that all twenty menu pages stay in sight at once (each line as wide as its
// buttons: ragged right ends). Like a standard tab widget, Ctrl+Tab and
// Ctrl+Shift+Tab cycle the pages, and each tab is an accessible page tab. A change of
// page while the focus is on the old one gives the focus to the new page's tab, so
// that no field of the new page takes it by itself.
class PageControl final : public QWidget {
    Q_OBJECT
public:
    explicit PageControl(QWidget* parent);

    // Adds `page` with a tab captioned `caption`; the first page added is active.
    int addPage(QWidget* page, const QString& caption);
    int count() const;
    QWidget* page(int index) const;
    QString tabText(int index) const;
    int currentIndex() const;
    // Activates page `index` and reports the change as the engineer's click does.
    void setCurrentIndex(int index);
    // `bar` stands between the tabs and the pages, as wide as the control, its own height
    // high; `overlay` lies over the pages, where it is shown.
    void setBar(QWidget* bar);
    void setOverlay(QWidget* overlay);

signals:
    void currentChanged(int index);

private:
    void cycle(int direction);
    void resizeEvent(QResizeEvent* event) override;
    void layoutTabs();

    QButtonGroup* m_tabs;
    QStackedWidget* m_pages;
    QList<QAbstractButton*> m_buttons;
    QWidget* m_bar = nullptr;
    QWidget* m_overlay = nullptr;
};
