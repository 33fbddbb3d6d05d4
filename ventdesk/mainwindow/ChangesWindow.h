#pragma once
#include <QWidget>

class QLabel;
class QPushButton;
class QTreeWidget;

// "Changes": every setting that "Send" would change, one line each, as the Send question
// lists them (PendingSendChanges): its row, caption, the controller's value and the new one,
// and a note for a value outside its row's limits. Each line can be reverted on its own,
// or all at once; a revert is a change never made.
class ChangesWindow final : public QWidget {
    Q_OBJECT
public:
    explicit ChangesWindow(QWidget* parent);

    // Lists what differs now, keeping the selected lines selected.
    void refresh();
    void ButtonRevertClick();
    void ButtonRevertAllClick();

    QLabel* LabelChanges;
    QTreeWidget* TreeChanges;
    QPushButton* ButtonRevert;
    QPushButton* ButtonRevertAll;
    QPushButton* ButtonClose;

signals:
    // Working values were put back: the pages and the count must show it.
    void reverted();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showCount(int count);
};

// "3 settings differ from Ventrova XL", "1 setting differs …", or that none does.
QString ChangesCountText(int count);
