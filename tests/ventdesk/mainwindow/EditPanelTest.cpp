#include "EditPanel.h"
#include "MainWindowFixture.h"
#include "MenuPages.h"
#include "PageControl.h"
#include "ParamIds.h"

#include <QFrame>
#include <QPushButton>
#include <QTest>

namespace {

const QColor Aqua(0, 0xFF, 0xFF);

} // namespace

class EditPanelTest : public QObject {
    Q_OBJECT
private slots:
    void init() { startWindows(); }
    void cleanup() { stopWindows(); }

    void enteringAnEditableField_opensThePanelBesideIt()
    {
        QLineEdit* field = fieldNamed("Supply air 3");
        enterField(field);
        QCOMPARE(EditSelection, slotNamed("Supply air 3"));
        QVERIFY(Form1->PanelEdit->isVisible());
        QCOMPARE(Form1->PanelEdit->parentWidget(), field->parentWidget());
        QCOMPARE(Form1->PanelEdit->geometry(), QRect(500, field->y() - 7, 105, 39));
        QCOMPARE(HighlightedEdit, field);
        QCOMPARE(background(field), Aqua);
        QVERIFY(!field->hasSelectedText());
    }

    void enteringAnotherField_movesThePanel_andRestoresTheFirst()
    {
        QLineEdit* first = fieldNamed("Supply air 1");
        QLineEdit* second = fieldNamed("Exhaust air 4");
        enterField(first);
        enterField(second);
        QCOMPARE(EditSelection, slotNamed("Exhaust air 4"));
        QCOMPARE(Form1->PanelEdit->y(), second->y() - 7);
        QCOMPARE(background(second), Aqua);
        QCOMPARE(background(first), Form1->palette().color(QPalette::Base));
    }

    void enteringByTab_opensThePanelToo()
    {
        enterField(fieldNamed("Supply air 1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(EditSelection, slotNamed("Supply air 2"));
        QVERIFY(!fieldNamed("Supply air 2")->hasSelectedText());
    }

    void enteringAReadOnlyField_closesThePanel_andOpensNone()
    {
        enterField(fieldNamed("Supply air 1"));
        enterField(fieldNamed("Temp NTC1 (ODA)"));
        QCOMPARE(EditSelection, -1);
        QVERIFY(!Form1->PanelEdit->isVisible());
        QCOMPARE(background(fieldNamed("Supply air 1")), Form1->palette().color(QPalette::Base));
        QCOMPARE(background(fieldNamed("Temp NTC1 (ODA)")), Form1->palette().color(QPalette::Base));
    }

    void steps_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("expected");
        QTest::newRow("airflow +++ moves 1000, clamped at 20000") << QByteArray("Supply air 1") << 19500 << "+++" << 20000;
        QTest::newRow("airflow ++ moves 100") << QByteArray("Supply air 1") << 5000 << "++" << 5100;
        QTest::newRow("airflow - moves 10") << QByteArray("Supply air 1") << 5000 << "-" << 4990;
        QTest::newRow("ordinary - - - clamped at 0") << QByteArray("Minimum speed wheel") << 5 << "- - -" << 0;
        QTest::newRow("fire percentage + from 0 gives 100") << QByteArray("Fire supply air") << 0 << "+" << 100;
        QTest::newRow("fire percentage - from 50 gives 0") << QByteArray("Fire supply air") << 50 << "-" << 0;
        QTest::newRow("time +++ is an hour, clamped at 23:59") << QByteArray("Selectclock 1-Time") << 1410 << "+++" << 1439;
        QTest::newRow("time - - - at 00:30 gives 0") << QByteArray("Selectclock 1-Time") << 30 << "- - -" << 0;
        QTest::newRow("time +++ is an hour") << QByteArray("Selectclock 1-Time") << 600 << "+++" << 660;
        QTest::newRow("time ++ is ten minutes") << QByteArray("Selectclock 1-Time") << 600 << "++" << 610;
        QTest::newRow("date ++ is 30 days") << QByteArray("Real date") << 100 << "++" << 130;
        QTest::newRow("date - - - is 365 days") << QByteArray("Real date") << 1000 << "- - -" << 635;
        QTest::newRow("date +++ clamped at 18263") << QByteArray("Real date") << 18000 << "+++" << 18263;
        QTest::newRow("negative limits") << QByteArray("TH(low) outdoortemp") << -150 << "- - -" << -200;
        QTest::newRow("value above range brought in by first click") << QByteArray("Minimum speed wheel") << 30000 << "+" << 50;
        QTest::newRow("value below range brought in by first click") << QByteArray("Maximum speed wheel") << 0 << "-" << 50;
        QTest::newRow("P-zone kept within a frame's 16 bits") << QByteArray("Supply Air P-zone") << 32700 << "+++" << 32767;
        QTest::newRow("P-zone loaded beyond 16 bits comes back in") << QByteArray("Exhaust Air P-zone") << 40000 << "-" << 32767;
        QTest::newRow("filter airflow kept within 16 bits") << QByteArray("Supply m3/h set1") << 32000 << "+++" << 32767;
        QTest::newRow("filter airflow below 32767 steps freely") << QByteArray("Exhaust m3/h set2") << 31000 << "+++" << 32000;
    }

    void steps()
    {
        QFETCH(QByteArray, row);
        QFETCH(int, start);
        QFETCH(QString, button);
        QFETCH(int, expected);
        const int slot = slotNamed(row.constData());
        ParamValues[RowControls[slot].id] = start;
        enterField(RowControls[slot].valueEdit);
        QTest::mouseClick(stepButton(button), Qt::LeftButton);
        QCOMPARE(ParamValues[RowControls[slot].id], expected);
        QCOMPARE(EditSelection, slot); // the panel stays on the row
    }

    void steppingAControl_turnsItRed_andBackToBlack()
    {
        ValuesStale = 0;
        QLineEdit* field = fieldNamed("Supply air 1");
        enterField(field);
        stepButton("+")->click();
        QCOMPARE(field->text(), QStringLiteral("10 m3/h"));
        QCOMPARE(textColour(field), QColor(0xFF, 0, 0));
        QCOMPARE(ChangedFlags[ParamId::SupplyAirSetpoints[0]], 0); // controls have no flag
        stepButton("-")->click();
        QCOMPARE(textColour(field), QColor(0, 0, 0));
        QCOMPARE(background(field), Aqua);
    }

    void steppingAProcessSetting_setsItsFlag_untilBackAtTheDeviceValue()
    {
        ValuesStale = 0;
        ParamValues[ParamId::RealDate] = DeviceValues[ParamId::RealDate] = 4000;
        QLineEdit* field = fieldNamed("Real date");
        enterField(field);
        stepButton("++")->click();
        QCOMPARE(ParamValues[ParamId::RealDate], 4030);
        QCOMPARE(ChangedFlags[ParamId::RealDate], 1);
        QCOMPARE(textColour(field), QColor(0xFF, 0, 0xFF));
        stepButton("- -")->click();
        QCOMPARE(ChangedFlags[ParamId::RealDate], 0);
        QCOMPARE(textColour(field), QColor(0, 0, 0));
    }

    void close_keepsTheValueAndItsColour()
    {
        ValuesStale = 0;
        QLineEdit* field = fieldNamed("Supply air 2");
        enterField(field);
        stepButton("++")->click();
        stepButton("X")->click();
        QCOMPARE(EditSelection, -1);
        QVERIFY(!Form1->PanelEdit->isVisible());
        QCOMPARE(ParamValues[ParamId::SupplyAirSetpoints[1]], 100);
        QCOMPARE(textColour(field), QColor(0xFF, 0, 0));
        QCOMPARE(background(field), Form1->palette().color(QPalette::Base));
    }

    void stepWithThePanelClosed_changesNothing()
    {
        ButtonEditPPMMClick(100);
        for (int32_t value : ParamValues)
            QCOMPARE(value, 0);
    }
};

#include "EditPanelTest.moc"

QObject* newEditPanelTest() { return new EditPanelTest; }
