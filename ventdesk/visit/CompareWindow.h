#pragma once
#include <functional>
#include "Compare.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

// "Compare": two control blocks side by side (the controller now, controls files, the
// journal's arrivals and departures, the factory values), the rows that differ or all,
// narrowed by a filter, saved as a sheet; a file's differences can become the working
// values for a normal "Send".
class CompareWindow final : public QWidget {
    Q_OBJECT
public:
    explicit CompareWindow(const VisitJournal& journal, QWidget* parent = nullptr);

    // Offers the sides there are now: the controller, the factory values, the journal's
    // entries and any file added before.
    void reloadSides();
    // The arrivals and departures of other laptops' journals to offer too, where the program
    // shares visits with a fleet; read at each reloadSides().
    std::function<QList<CompareSide>()> fleetSides;
    // Adds the controls file at `path` as a side and compares it (left) with the controller
    // when known, else with the factory values; false when it is not a controls file.
    bool addFile(const QString& path);

    QComboBox* ComboLeft;
    QComboBox* ComboRight;
    QPushButton* ButtonAddFile;
    QCheckBox* CheckAllRows;
    QLineEdit* EditFilter;
    QTableWidget* GridRows;
    QPushButton* ButtonSaveSheet;
    QPushButton* ButtonSendDifferences;

signals:
    // The working values were filled: the pages must show them.
    void workingValuesFilled();

private:
    void refreshRows();
    void addFileClicked();
    void saveSheetClicked();
    void sendDifferencesClicked();
    const CompareSide* side(const QComboBox* combo) const;
    bool fileAgainstController() const;

    const VisitJournal& m_journal;
    QList<CompareSide> m_sides;
    QList<CompareSide> m_files;
    std::vector<SettingChange> m_rows;
};

extern CompareWindow* FormCompare;
