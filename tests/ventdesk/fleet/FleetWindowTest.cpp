// Two ventdesk installations (two data folders, one after the other in this process), each
// with its own ventsim, sharing their visits through a real Git server on the loopback: the
// second lists the first's visit, and "Since the last visit" measures from that departure,
// naming who made it. The token is typed into "Fleet…"; no keychain answers here.
#include "CompareWindow.h"
#include "DeviceLink.h"
#include "FleetDialog.h"
#include "FleetJournals.h"
#include "FleetSync.h"
#include "GitServer.h"
#include "JournalLine.h"
#include "MainWindowFixture.h"
#include "ScriptedDialogs.h"
#include "TestMain.h"
#include "TestShots.h"
#include "VentsimSession.h"
#include "VisitJournal.h"
#include "VisitWindow.h"

#include <QFile>
#include <QLineEdit>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>

namespace {

// The journal's lines as its file holds them.
QList<QByteArray> journalLines()
{
    QFile file(Visit->journal().path());
    return file.open(QIODevice::ReadOnly) ? SplitLines(file.readAll()) : QList<QByteArray>();
}

void getSettings()
{
    QTRY_VERIFY_WITH_TIMEOUT(Form1->BitBtnHaal->isEnabled(), 5000);
    Form1->BitBtnHaal->click();
    QTRY_COMPARE_WITH_TIMEOUT(ControlBlockKnown, 1, 5000);
}

void nameVisit(const QString& engineer, const QString& unit)
{
    FormVisit->EditEngineer->setText(engineer);
    emit FormVisit->EditEngineer->editingFinished();
    FormVisit->EditUnit->setText(unit);
    emit FormVisit->EditUnit->returnPressed();
}

FleetDialog* openFleetDialog()
{
    FormVisit->ButtonFleet->click();
    return FormVisit->findChild<FleetDialog*>();
}

} // namespace

class FleetWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        qunsetenv("DBUS_SESSION_BUS_ADDRESS"); // no keychain of the machine's user is touched
        QVERIFY2(server.start(), qPrintable(server.problem()));
    }
    void cleanup() { session.stop(); }

    void secondLaptop_listsTheFirstsVisit_andMeasuresFromItsDeparture()
    {
        // The first laptop: a visit to the unit, ended by closing ventdesk, sent to the fleet.
        useDataFolder(first);
        QVERIFY(session.start());
        Form1->Timer1->start();
        nameVisit(QStringLiteral("J. Smit"), QStringLiteral("Block A roof"));
        getSettings();
        QVERIFY(Form1->close());
        session.stop();
        FleetSyncRequest request{server.url(), GitServer::user(), GitServer::token(), server.caFile(), FleetFolder(), {JournalPath()}};
        const FleetSyncReport sent = RunFleetSync(request);
        QVERIFY2(sent.problem.isEmpty() && sent.sent > 0, qPrintable(sent.summary().join('\n')));

        // The second laptop, on its own folders; someone changed a setting on the controller.
        useDataFolder(second);
        {
            QSettings ini(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/ventrova/ventdesk.ini",
                          QSettings::IniFormat);
            ini.setValue("Fleet/Url", server.url());
            ini.setValue("Fleet/User", GitServer::user());
            ini.setValue("Fleet/CaFile", server.caFile());
        }
        VentsimSession changed{{"--byte-time", "100", "--set", "1=5500"}};
        QVERIFY(changed.start());
        QTRY_COMPARE(Form1->LabelFleet->text(), QStringLiteral("Fleet: give the token in Visit → Fleet…"));
        FleetDialog* dialog = openFleetDialog();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->EditUrl->text(), server.url());
        dialog->EditToken->setText(GitServer::token());
        dialog->ButtonSyncNow->click();
        QVERIFY(dialog->EditToken->text().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(Form1->LabelFleet->text().startsWith(QLatin1String("Fleet: up to date ")), 20000);
        QVERIFY2(dialog->LabelStanding->text().contains(QLatin1String("No keychain answers")), qPrintable(dialog->LabelStanding->text()));
        QVERIFY(!dialog->LabelStanding->text().contains(GitServer::token()));
        saveShot(dialog, QStringLiteral("fleet-dialog"));
        dialog->close();

        Form1->Timer1->start();
        getSettings();
        // The arrival goes out at once, unasked.
        const QString ownFile = JournalFileName(JournalChainId(journalLines().first() + '\n'));
        QTRY_VERIFY_WITH_TIMEOUT(server.fileAtTip(ownFile).contains("\"kind\":\"arrival\""), 20000);
        nameVisit(QStringLiteral("P. de Vries"), QStringLiteral("Block A roof"));
        QTRY_VERIFY(FormVisit->LabelSince->text().startsWith(QLatin1String("1 setting changed outside ventdesk since ")));
        QVERIFY2(FormVisit->LabelSince->text().endsWith(QLatin1String(" (visit by J. Smit)")), qPrintable(FormVisit->LabelSince->text()));
        QCOMPARE(FormVisit->MemoSince->toPlainText(), QStringLiteral("M02.01 Supply air 1: 5000 m3/h \u2192 5500 m3/h"));
        QCOMPARE(Form1->LabelVisitNotice->text(), FormVisit->LabelSince->text());
        QVERIFY(Form1->LabelVisitNotice->isVisible());
        // The first laptop's visit among this unit's visits, with who made it.
        QStringList starts;
        for (int row = 0; row < FormVisit->GridVisits->rowCount(); ++row)
            starts << FormVisit->GridVisits->item(row, 0)->text();
        QVERIFY2(starts.filter(QLatin1String(", J. Smit")).size() == 1, qPrintable(starts.join(" | ")));
        // Its departure compares with the controller now.
        FormVisit->ButtonCompare->click();
        const int departure = FormCompare->ComboRight->findText(QStringLiteral(" Block A roof, J. Smit"), Qt::MatchEndsWith);
        QVERIFY2(departure >= 0 && FormCompare->ComboRight->itemText(departure).startsWith(QLatin1String("Departure ")),
                 qPrintable(FormCompare->ComboRight->itemText(departure)));
        FormCompare->ComboLeft->setCurrentIndex(0); // the controller now
        FormCompare->ComboRight->setCurrentIndex(departure);
        QCOMPARE(FormCompare->GridRows->rowCount(), 1);
        QCOMPARE(FormCompare->GridRows->item(0, 0)->text(), QStringLiteral("M02.01"));
        FormCompare->close();
        // It reports as a visit of this laptop does.
        ScriptedDialogs script;
        QTemporaryDir reports;
        script.fileChoices = {reports.filePath(QStringLiteral("smit.html"))};
        FormVisit->GridVisits->setCurrentCell(int(starts.indexOf(starts.filter(QLatin1String(", J. Smit")).first())), 0);
        FormVisit->ButtonReport->click();
        QVERIFY2(script.errors.isEmpty(), qPrintable(script.errors.join('\n')));
        QFile report(reports.filePath(QStringLiteral("smit.html")));
        QVERIFY(report.open(QIODevice::ReadOnly));
        QVERIFY(report.readAll().contains("J. Smit"));
        saveShot(Form1, QStringLiteral("fleet-second-laptop-main"));
        saveShot(FormVisit, QStringLiteral("fleet-second-laptop-visit"));
        // So does the end of the visit.
        FormVisit->ButtonEndVisit->click();
        QTRY_VERIFY_WITH_TIMEOUT(server.fileAtTip(ownFile).contains("\"kind\":\"end\""), 20000);
        changed.stop();
    }

private:
    // Each laptop its own data folder, and its own settings file.
    void useDataFolder(const QTemporaryDir& folder)
    {
        qputenv("XDG_DATA_HOME", folder.filePath("data").toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", folder.filePath("config").toLocal8Bit());
        pointFreePortsAtNothing();
    }

    GitServer server;
    QTemporaryDir first, second;
    VentsimSession session;
};

int main(int argc, char** argv) { return runTestClasses<FleetWindowTest>(argc, argv); }
#include "FleetWindowTest.moc"
