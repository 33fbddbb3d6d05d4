#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class FleetLink;

// "Fleet…" of the Visit window: the fleet server's URL, the user, the token (never shown:
// typed in, kept in the keychain), the company's CA file, and "Sync now", which keeps what
// was typed and syncs. Says how the fleet stands and why a sync did not go through, and
// shows a fetch's progress (a long first clone).
class FleetDialog final : public QDialog {
    Q_OBJECT
public:
    FleetDialog(FleetLink& fleet, QWidget* parent);

    QLineEdit* EditUrl;
    QLineEdit* EditUser;
    QLineEdit* EditToken;
    QLineEdit* EditCaFile;
    QPushButton* ButtonSyncNow;
    QLabel* LabelStanding;
    QProgressBar* ProgressFetch;

    // Fills the fields from the settings in force (the token field stays empty).
    void load();
    // What the fleet says now.
    void refreshStanding();
    void showProgress(int received, int total);

private:
    void syncNowClicked();

    FleetLink& m_fleet;
};
