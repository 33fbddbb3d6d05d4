/*
 * Carries text between the fleet settings fields and the FleetLink given to the constructor.
 * load() copies the settings in force into the fields; syncNowClicked() checks the typed URL and
 * hands the settings and token to FleetLink::apply. refreshStanding() rebuilds the label from the
 * link's state, and showProgress() moves the bar during a fetch. The link is held by reference, so
 * it must live as long as the dialog is used.
 */
#include "FleetDialog.h"

#include "Dialogs.h"
#include "FleetLink.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

FleetDialog::FleetDialog(FleetLink& fleet, QWidget* parent) : QDialog(parent), m_fleet(fleet)
{
    setObjectName(QStringLiteral("FleetDialog"));
    setWindowTitle(QStringLiteral("Fleet"));
    EditUrl = new QLineEdit(this);
    EditUrl->setObjectName(QStringLiteral("EditUrl"));
    EditUrl->setPlaceholderText(QStringLiteral("https://git.example.com/service/fleet.git, or a shared folder"));
    EditUser = new QLineEdit(this);
    EditUser->setObjectName(QStringLiteral("EditUser"));
    EditToken = new QLineEdit(this);
    EditToken->setObjectName(QStringLiteral("EditToken"));
    EditToken->setEchoMode(QLineEdit::Password);
    EditCaFile = new QLineEdit(this);
    EditCaFile->setObjectName(QStringLiteral("EditCaFile"));
    EditCaFile->setPlaceholderText(QStringLiteral("optional: the company's own certificate authority (PEM)"));
    auto* chooseCa = new QToolButton(this);
    chooseCa->setText(QStringLiteral("…"));
    chooseCa->setAccessibleName(QStringLiteral("Choose the CA file"));
    auto* caRow = new QHBoxLayout;
    caRow->addWidget(EditCaFile, 1);
    caRow->addWidget(chooseCa);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&URL:"), EditUrl);
    form->addRow(QStringLiteral("U&ser:"), EditUser);
    form->addRow(QStringLiteral("&Token:"), EditToken);
    form->addRow(QStringLiteral("C&A file:"), caRow);

    LabelStanding = new QLabel(this);
    LabelStanding->setObjectName(QStringLiteral("LabelStanding"));
    LabelStanding->setWordWrap(true);
    LabelStanding->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    ProgressFetch = new QProgressBar(this);
    ProgressFetch->setObjectName(QStringLiteral("ProgressFetch"));
    ProgressFetch->setFormat(QStringLiteral("%v of %m objects"));
    ProgressFetch->hide();
    ButtonSyncNow = new QPushButton(QStringLiteral("&Sync now"), this);
    ButtonSyncNow->setObjectName(QStringLiteral("ButtonSyncNow"));
    // Enter in a text field presses the default button, so it syncs rather than closes the dialog.
    ButtonSyncNow->setDefault(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // A button of ActionRole makes the box emit neither accepted nor rejected, so a click leaves
    // the dialog open.
    buttons->addButton(ButtonSyncNow, QDialogButtonBox::ActionRole);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(LabelStanding);
    layout->addWidget(ProgressFetch);
    layout->addWidget(buttons);
    resize(560, sizeHint().height());

    // reject() only hides the dialog: the object and its fields remain for the next opening.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(ButtonSyncNow, &QPushButton::clicked, this, &FleetDialog::syncNowClicked);
    connect(chooseCa, &QToolButton::clicked, this, [this] {
        const QString path = dialogs().chooseOpenFile(this, {QStringLiteral("CA file:"), QStringLiteral("PEM|*.pem *.crt"), {}, false, QStringLiteral("certificates")});
        if (!path.isEmpty())
            EditCaFile->setText(path);
    });
    // Must come last: load() writes to the fields and, through refreshStanding(), to the label,
    // bar and button made above.
    load();
}

void FleetDialog::load()
{
    const FleetSettings& settings = m_fleet.settings();
    EditUrl->setText(settings.url);
    EditUser->setText(settings.user);
    EditCaFile->setText(settings.caFile);
    // A placeholder shows only in an empty field, so clearing it also brings the hint below into
    // view.
    EditToken->clear();
    EditToken->setPlaceholderText(m_fleet.hasToken() ? QStringLiteral("given: type a new one to replace it")
                                                     : QStringLiteral("the token the server gave this user"));
    refreshStanding();
}

void FleetDialog::refreshStanding()
{
    QStringList lines;
    if (m_fleet.isSyncing())
        lines << QStringLiteral("Syncing…");
    else if (const QString standing = m_fleet.standing().text; !standing.isEmpty())
        lines << standing;
    // With no changed journal, or just one, mid(1) is empty and adds no line.
    lines << m_fleet.changedJournals().mid(1); // the first is in the standing
    if (!m_fleet.problem().isEmpty())
        lines << m_fleet.problem();
    if (!m_fleet.tokenNotice().isEmpty())
        lines << m_fleet.tokenNotice();
    LabelStanding->setText(lines.join(QLatin1Char('\n')));
    // Takes the bar away once no sync runs, however the last one ended; during a sync its
    // visibility is left to showProgress().
    if (!m_fleet.isSyncing())
        ProgressFetch->hide();
    ButtonSyncNow->setEnabled(!m_fleet.isSyncing());
}

void FleetDialog::showProgress(int received, int total)
{
    // A range of 0 to 0 would turn the bar into a busy indicator, hence a maximum of at least 1. A
    // total of 0 gives 0 to 1 and a hidden bar; 100 received of 250 reads "100 of 250 objects".
    ProgressFetch->setRange(0, std::max(total, 1));
    ProgressFetch->setValue(received);
    ProgressFetch->setVisible(total > 0);
}

void FleetDialog::syncNowClicked()
{
    // Spaces pasted around these three are dropped, while the token is passed to apply() exactly
    // as typed.
    const FleetSettings settings{EditUrl->text().trimmed(), EditUser->text().trimmed(), EditCaFile->text().trimmed()};
    const FleetUrl url = CheckFleetUrl(settings.url);
    if (!url.usable()) {
        LabelStanding->setText(url.problem);
        return;
    }
    // An empty string from apply() means success. On a problem the token stays in its field, so
    // the engineer can try again without retyping it.
    if (const QString problem = m_fleet.apply(settings, EditToken->text()); !problem.isEmpty()) {
        dialogs().showError(this, QStringLiteral("Fleet"), problem);
        return;
    }
    EditToken->clear();
    EditToken->setPlaceholderText(QStringLiteral("given: type a new one to replace it"));
    refreshStanding();
}
