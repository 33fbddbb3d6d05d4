// The Overview window in the real program's windows: its make-up, the choice of the picture
// through the main window's "Overview" button, the values written by RefreshOverview, and
// the place of every label on its picture (tests/ventdesk/overview/OverviewDrawingsTest.cpp
// holds each place against the drawing's own elements).
#include "MainWindowFixture.h"
#include "OverviewItems.h"
#include "OverviewWindow.h"
#include "PageRows.h"
#include "ParamIds.h"
#include "PicturePlaces.h"
#include "TestMain.h"

#include <QFile>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <utility>

namespace {

// The index goes unchecked into OverviewPanels, so callers keep it between 0 and
// OverviewPanelCount - 1. They also use the result without a null test, so a panel name in the
// table that has no widget in Form2 would crash the tests.
QFrame* panel(int index) { return Form2->findChild<QFrame*>(QLatin1String(OverviewPanels[index].panelName)); }

// The names of the panels that are visible within the window, whether the window is shown or not.
QStringList visiblePanels()
{
    QStringList names;
    // isHidden() reads the panel's own flag. isVisible() would be false for every panel while
    // Form2 itself is closed, and the checks made before the first opening and after Close would
    // see an empty list.
    for (int p = 0; p < OverviewPanelCount; ++p)
        if (!panel(p)->isHidden())
            names << panel(p)->objectName();
    return names;
}

// The widget that shows a role on panel p. Null means either that the role has no name on that
// panel or that the named widget is missing. Most loops skip a null, so
// everyPanel_hasTheItemsOfItsRoles_andNothingElse has to tell the two cases apart.
QWidget* item(int role, int p)
{
    const char* name = OverviewRoles[role].names[p];
    return name ? panel(p)->findChild<QWidget*>(QLatin1String(name)) : nullptr;
}

QColor textColour(const QLabel* label) { return label->palette().color(QPalette::WindowText); }

enum class Act { Open, Close, LeftRight, ChangeSettings };
struct Step {
    // A scenario is a list of these, played in order on one set of windows, so what a step shows
    // can depend on the steps before it.
    Act act;
    int heatExchanger; // "Heat Exchanger" and "Bypass position" set before Open and ChangeSettings
    int bypass;
    // Null goes with Close: the runner then expects the same panels as after the step before.
    const char* visible; // the panel on show afterwards
};
using Steps = QList<Step>;
using Values = QList<std::pair<int, int>>; // (id, value) set before a refresh

// The longest texts each role shows in practice; every label must hold its own.
QString widestText(int role)
{
    // The default takes the roles that show a percentage, and a role added later also lands there
    // unless it gets a case. The roles with an empty text are the lamps and RoleFrostT2, which is
    // refreshed to an empty text.
    switch (role) {
    case RoleT1: case RoleT2: case RoleT3: case RoleT4: case RoleT5: case RoleT6: case RoleT7:
        return QStringLiteral("-20.3 \u00B0C");
    case RoleSupplyAirflow: case RoleExhaustAirflow: return QStringLiteral("19999 m3/h");
    case RoleSupplyFilter: case RoleExhaustFilter: return QStringLiteral("9999 Pa");
    case RoleFrost: return QStringLiteral("FROST");
    case RoleFire: return QStringLiteral("FIRE");
    case RoleExchangerFrost: return QStringLiteral("Frost");
    case RoleFrostT2: case RoleExhaustDamper: case RoleSupplyDamper: case RoleWheelRunning: return QString();
    default: return QStringLiteral("100%");
    }
}

} // namespace

// QTest carries a Steps column inside a QVariant, which needs the type declared. The macro
// specialises a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Steps)

class OverviewWindowTest : public QObject {
    Q_OBJECT
private slots:
    // QTest calls this before each test function and each data row, so a scenario that begins with
    // a first opening does not inherit the panels left by the row before.
    void init() { startWindows(); }
    void cleanup() { stopWindows(); }

    // The panels lie on top of each other inside the fixed window, clear of the button,
    // each picture whole on its panel at the size of its drawing.
    void window_holdsEveryPictureWhole_withLabelsReadingXXXUntilTheFirstReply()
    {
        QCOMPARE(Form2->windowTitle(), QStringLiteral("Overview"));
        // Equal minimum and maximum sizes are what make the window fixed.
        QCOMPARE(Form2->minimumSize(), Form2->maximumSize());
        const QRect client(QPoint(0, 0), Form2->size());
        auto* button = Form2->findChild<QPushButton*>(QStringLiteral("BitBtnLiRe"));
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("Left <-> Right"));
        QVERIFY(client.contains(button->geometry()));
        // Before any picture is chosen, PanelWWLi is the one panel hidden and the others lie
        // unhidden in one stack. The scenarios that expect a second picture at the first opening
        // start from this state.
        QCOMPARE(visiblePanels(), (QStringList{"PanelWWRe", "PanelRecup1", "PanelRecup2", "PanelDorvan1", "PanelDorvan2"}));
        for (int p = 0; p < OverviewPanelCount; ++p) {
            const QString name = QLatin1String(OverviewPanels[p].panelName);
            QCOMPARE(panel(p)->geometry(), panel(0)->geometry());
            QVERIFY2(client.contains(panel(p)->geometry()), qPrintable(name));
            QVERIFY2(!panel(p)->geometry().intersects(button->geometry()), qPrintable(name));
            QCOMPARE(panel(p)->palette().color(QPalette::Window), QColor(Qt::white));
            auto* image = panel(p)->findChild<QWidget*>(QLatin1String(OverviewPanels[p].imageName));
            QVERIFY2(image, qPrintable(name));
            // A child's geometry is given in its parent's coordinates, so the panel counts here as
            // a rectangle from 0,0 and not at its place in the window.
            QVERIFY2(QRect(QPoint(0, 0), panel(p)->size()).contains(image->geometry()), qPrintable(name));
            QCOMPARE(image->size(), QSize(OverviewPanels[p].imageWidth, OverviewPanels[p].imageHeight));
            // The rendered drawing, at its size and at twice that for high-density screens.
            const QImage picture(PictureFile(OverviewPanels[p].picture, 1));
            // Of the double-size file just the dimensions are checked; the pixels are compared at
            // single size below.
            QCOMPARE(QImage(PictureFile(OverviewPanels[p].picture, 2)).size(), image->size() * 2);
            // QImage equality also compares the pixel format, so both sides are brought to RGB32
            // first. Without that, equal pictures could differ merely in how they are stored.
            QCOMPARE(image->grab().toImage().convertToFormat(QImage::Format_RGB32),
                     picture.convertToFormat(QImage::Format_RGB32));
        }
        // The cast gives null both for a role that is absent from the panel and for a lamp, so
        // this loop checks texts alone. RoleExchangerFrost has its fixed word from the start,
        // because its alarm is told by showing or hiding the label.
        for (int role = 0; role < OverviewRoleCount; ++role)
            for (int p = 0; p < OverviewPanelCount; ++p)
                if (auto* label = qobject_cast<QLabel*>(item(role, p)))
                    QCOMPARE(label->text(), role == RoleExchangerFrost ? QStringLiteral("Frost") : QStringLiteral("XXX"));
    }

    // Every item the role table names is on its panel, once in the whole window, and is a
    // label exactly when it shows a text; a panel holds its items and its picture, nothing
    // else; the left- and right-hand pictures of a layout show the same roles.
    void everyPanel_hasTheItemsOfItsRoles_andNothingElse()
    {
        // Collected over all panels, not per panel: other tests look items up by name in the whole
        // of Form2, and a name used twice would make findChild return just one of the two.
        QSet<QString> named;
        for (int p = 0; p < OverviewPanelCount; ++p) {
            int items = 0;
            for (int role = 0; role < OverviewRoleCount; ++role) {
                const char* name = OverviewRoles[role].names[p];
                // p ^ 1 flips the lowest bit, pairing 0 with 1, 2 with 3 and 4 with 5. The panel
                // table must therefore keep the two pictures of a layout next to each other, the
                // first at an even index.
                QCOMPARE(name == nullptr, OverviewRoles[role].names[p ^ 1] == nullptr); // its mirror
                if (name == nullptr)
                    continue;
                ++items;
                QVERIFY2(!named.contains(QLatin1String(name)), name);
                named << QLatin1String(name);
                QWidget* widget = panel(p)->findChild<QWidget*>(QLatin1String(name));
                QVERIFY2(widget, name);
                // RefreshOverview can write a text to a label alone, so a lamp must be some other
                // kind of widget and everything else a QLabel.
                QCOMPARE(qobject_cast<QLabel*>(widget) != nullptr, OverviewRoles[role].look != ItemLook::Lamp);
            }
            // The extra one is the picture. findChildren searches all levels, so a stray widget
            // nested inside an item or the picture would be counted as well.
            QCOMPARE(panel(p)->findChildren<QWidget*>().size(), items + 1);
        }
    }

    // What each role reads lies where it can: live values in the process block, a value
    // shown as its page row on a page, a sensor switched by a setting of the control block.
    void everyRole_readsAnIdThatCanServeIt()
    {
        for (int role = 0; role < OverviewRoleCount; ++role) {
            const OverviewRole& r = OverviewRoles[role];
            const char* what = r.description;
            // A role whose text is Empty reads no value, and its id must be -1 so that no real
            // parameter is named by mistake.
            if (r.text == ItemText::Empty) {
                QCOMPARE(r.id, -1);
            } else {
                // The upper bound is exclusive, since the ids index ParamValues.
                QVERIFY2(r.id >= ProcessBlockStart && r.id < ParamIdCount, what);
            }
            // A "?" from RowValueText is taken as the sign that the id has no page row; such a
            // role would have no page text to copy.
            if (r.text == ItemText::PageRowText)
                QVERIFY2(RowValueText(r.id) != QStringLiteral("?"), what);
            switch (r.shown) {
            case ItemShown::Always: QCOMPARE(r.shownBy, -1); break;
            // The two rules have different ranges. A sensor's use is a setting, so its id lies
            // below ProcessBlockStart. NotZero may look at either block: the bypass follows the
            // heat exchanger setting, while the wheel lamp follows the measured wheel speed.
            case ItemShown::SensorInUse: QVERIFY2(r.shownBy >= 0 && r.shownBy < ProcessBlockStart, what); break;
            case ItemShown::NotZero: QVERIFY2(r.shownBy >= 0 && r.shownBy < ParamIdCount, what); break;
            }
        }
    }

    void items_lookAsDesigned()
    {
        // One value label and two alarm labels stand for their kinds here; the colours of further
        // roles on all their panels are covered by the lostLink test.
        auto* value = Form2->findChild<QLabel*>(QStringLiteral("LabelT1_3"));
        QCOMPARE(value->font().pixelSize(), 13);
        QVERIFY(value->font().bold());
        QCOMPARE(textColour(value), QColor(0x00, 0x80, 0x80));
        QCOMPARE(value->palette().color(QPalette::Window), QColor(Qt::white));
        QVERIFY(value->autoFillBackground());
        for (const char* name : {"LabelFIRE_2", "LabelRecupFrost_5"}) {
            auto* alarm = Form2->findChild<QLabel*>(QLatin1String(name));
            QCOMPARE(alarm->font().pixelSize(), 21);
            QCOMPARE(textColour(alarm), QColor(Qt::red));
        }
        // The word "Frost" is already in this label, so it must start hidden or the window would
        // report frost before any reply.
        QVERIFY(Form2->findChild<QLabel*>(QStringLiteral("LabelRecupFrost_5"))->isHidden());
        for (int role = 0; role < OverviewRoleCount; ++role)
            if (OverviewRoles[role].look == ItemLook::Lamp)
                for (int p = 0; p < OverviewPanelCount; ++p)
                    if (QWidget* lamp = item(role, p))
                        QVERIFY2(lamp->isHidden(), qPrintable(lamp->objectName())); // until a reply lights it
    }

    // Every item of a role on every panel, after a process reply, after the loss of the link,
    // and after the next reply: texts take the pages' stale grey, lamps go out, and come back.
    void lostLink_greysTheTextsAndPutsTheLampsOut_untilTheNextReply_data()
    {
        // Each row puts one value into ParamValues and follows one role through reply, loss and
        // reply. The ids are written as plain numbers, so a role that reads another parameter
        // shows up here. The values are not zero, since a zero would leave the lamps and the
        // exchanger frost label hidden even with a live link.
        QTest::addColumn<int>("role");
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("value");
        QTest::newRow("temperature") << int(RoleT1) << 256 << 215;
        QTest::newRow("airflow") << int(RoleSupplyAirflow) << 273 << 450;
        QTest::newRow("fan control") << int(RoleSupplyFan) << 300 << 523;
        QTest::newRow("filter pressure") << int(RoleSupplyFilter) << 365 << 120;
        QTest::newRow("fire") << int(RoleFire) << 347 << 1;
        QTest::newRow("exchanger frost") << int(RoleExchangerFrost) << 355 << 1;
        QTest::newRow("supply damper lamp") << int(RoleSupplyDamper) << 294 << 1;
        QTest::newRow("heat wheel lamp") << int(RoleWheelRunning) << 276 << 7500;
    }
    void lostLink_greysTheTextsAndPutsTheLampsOut_untilTheNextReply()
    {
        QFETCH(int, role);
        QFETCH(int, id);
        QFETCH(int, value);
        ParamValues[id] = value;
        // Sums up the role on all its panels in one string. Duplicates are dropped, so panels that
        // agree give one word, such as "lit", and panels that differ give several, such as "lit
        // out". Comparing with a single word thus checks every panel at once, and a role found on
        // no panel gives an empty string and fails.
        const auto look = [role] {
            QStringList looks;
            for (int p = 0; p < OverviewPanelCount; ++p) {
                QWidget* it = item(role, p);
                if (!it)
                    continue;
                const auto* label = qobject_cast<QLabel*>(it);
                // Hidden comes first, so a hidden label reads "out" whatever its colour.
                looks << (it->isHidden() ? QStringLiteral("out")
                          : label        ? textColour(label).name()
                                         : QStringLiteral("lit"));
            }
            looks.removeDuplicates();
            return looks.join(QLatin1Char(' '));
        };
        const bool lamp = OverviewRoles[role].look == ItemLook::Lamp;
        // Lamps have no colour to compare and are just lit or out. Value texts are teal when live;
        // the remaining looks are the red alarms.
        const QString live = lamp ? QStringLiteral("lit")
                             : OverviewRoles[role].look == ItemLook::Value ? QStringLiteral("#008080")
                                                                            : QStringLiteral("#ff0000");
        // The window must be open before the reply, because a reply leaves a hidden Overview
        // untouched.
        Form2->show();
        receiveProcessReply();
        QCOMPARE(look(), live);
        loseLink();
        // The grey of the pages' stale values, as a page field shows it now.
        QCOMPARE(textColour(fieldNamed("Temp NTC1 (ODA)")), QColor(0x80, 0x80, 0x80));
        QCOMPARE(look(), lamp ? QStringLiteral("out") : QStringLiteral("#808080"));
        // Runs one timer tick by hand instead of waiting for it.
        Form1->Timer1Timer(); // the link stays lost: nothing changes back
        QCOMPARE(look(), lamp ? QStringLiteral("out") : QStringLiteral("#808080"));
        // ParamValues[id] was not changed by the test meanwhile, so the same live look has to
        // return.
        receiveProcessReply();
        QCOMPARE(look(), live);
    }

    // A poll costs a hidden Overview nothing; it shows the latest reply as it opens, in
    // the stale look when the values went stale meanwhile.
    void hiddenWindow_isLeftAlonePerPoll_andShowsTheLatestReplyWhenShown_data()
    {
        QTest::addColumn<bool>("lostMeanwhile");
        QTest::newRow("live") << false;
        QTest::newRow("stale meanwhile") << true;
    }
    void hiddenWindow_isLeftAlonePerPoll_andShowsTheLatestReplyWhenShown()
    {
        QFETCH(bool, lostMeanwhile);
        // Panel 0 stands for all of them, and both pointers are used without a null test, so that
        // panel must carry T1 and the supply damper.
        auto* t1 = qobject_cast<QLabel*>(item(RoleT1, 0));
        auto* damper = item(RoleSupplyDamper, 0);
        ParamValues[ParamId::TempNtc1] = 215;
        ParamValues[ParamId::SupplyDamperOpen] = 1;
        receiveProcessReply();
        // The reply brought 215, yet the label still has its first text: this is how the test sees
        // that a hidden window is not written.
        QCOMPARE(t1->text(), QStringLiteral("XXX"));
        QVERIFY(damper->isHidden());
        // A second value tells the latest reply from the first one: on opening, 22.3 is right and
        // 21.5 would be an old value.
        ParamValues[ParamId::TempNtc1] = 223;
        receiveProcessReply();
        QCOMPARE(t1->text(), QStringLiteral("XXX"));
        if (lostMeanwhile)
            loseLink();
        Form2->show();
        // No reply comes between show() and this line, so opening the window must do the refresh
        // itself.
        QCOMPARE(t1->text(), QStringLiteral("22.3 \u00B0C"));
        QCOMPARE(textColour(t1), lostMeanwhile ? QColor(0x80, 0x80, 0x80) : QColor(0x00, 0x80, 0x80));
        // The damper value is still 1. When the link was lost meanwhile the lamp stays out all the
        // same, because a stale value may not light it.
        QCOMPARE(damper->isHidden(), lostMeanwhile);
        // Shown, each reply is written at once.
        ParamValues[ParamId::TempNtc1] = 230;
        // This reply also ends the stale state of the second row, hence the live colour below.
        receiveProcessReply();
        QCOMPARE(t1->text(), QStringLiteral("23.0 \u00B0C"));
        QCOMPARE(textColour(t1), QColor(0x00, 0x80, 0x80));
    }

    // Taken together the rows fix the choice: without a heat exchanger the wheel, whatever the
    // bypass; with one, bypass 0 and 1 give the Recup pair and 2, 3 and 4 the Dorvan pair. Which
    // picture of a pair comes up depends on what was on show before.
    void overviewButton_choosesThePanel_andLeftRightSwapsIt_data()
    {
        QTest::addColumn<Steps>("steps");
        using enum Act;
        QTest::newRow("no heat exchanger: right-hand wheel, swapped to left and back")
            << Steps{{Open, 0, 0, "PanelWWRe"}, {LeftRight, 0, 0, "PanelWWLi"}, {LeftRight, 0, 0, "PanelWWRe"}};
        // Both pictures of the pair are still unhidden at this point, and the second one is
        // expected.
        QTest::newRow("exchanger, bypass 1, first opening: its second picture")
            << Steps{{Open, 1, 1, "PanelRecup2"}};
        QTest::newRow("exchanger, bypass 3, first opening: Dorvan's second picture")
            << Steps{{Open, 1, 3, "PanelDorvan2"}};
        // Choosing Dorvan hid the Recup pair, so on its return it comes up on the first picture,
        // unlike at a first opening.
        QTest::newRow("exchanger again after Dorvan: its first picture")
            << Steps{{Open, 1, 3, "PanelDorvan2"}, {Close, 1, 3, nullptr}, {Open, 1, 1, "PanelRecup1"}};
        QTest::newRow("left wheel kept over hiding and showing")
            << Steps{{Open, 0, 0, "PanelWWRe"}, {LeftRight, 0, 0, "PanelWWLi"}, {Close, 0, 0, nullptr},
                     {Open, 0, 0, "PanelWWLi"}};
        // The panel stays PanelWWRe right after the settings change and turns to Dorvan when the
        // button opens the window again. A picture swapped under the user's eyes would fail the
        // second step.
        QTest::newRow("settings changed while open show at the next opening, on a hidden pair's first picture")
            << Steps{{Open, 0, 0, "PanelWWRe"}, {ChangeSettings, 1, 2, "PanelWWRe"}, {Close, 1, 2, nullptr},
                     {Open, 1, 2, "PanelDorvan1"}};
        // Dorvan opens first on its second picture. Bypass 0 then hides it and brings the Recup
        // pair from its first picture, which the button swaps to the second. At the last step
        // Dorvan has been hidden, so it returns on its first.
        QTest::newRow("bypass 4 is Dorvan, 0 the exchanger; a pair hidden before comes up first")
            << Steps{{Open, 1, 4, "PanelDorvan2"}, {Close, 1, 4, nullptr}, {Open, 1, 0, "PanelRecup1"},
                     {LeftRight, 1, 0, "PanelRecup2"}, {Close, 1, 0, nullptr}, {Open, 1, 2, "PanelDorvan1"}};
        QTest::newRow("wheel after the exchanger: right-hand again")
            << Steps{{Open, 1, 1, "PanelRecup2"}, {Close, 1, 1, nullptr}, {Open, 0, 1, "PanelWWRe"}};
    }
    void overviewButton_choosesThePanel_andLeftRightSwapsIt()
    {
        QFETCH(Steps, steps);
        QStringList onShow;
        for (const Step& step : steps) {
            switch (step.act) {
            case Act::Open:
            case Act::ChangeSettings:
                // The settings go straight into ParamValues. ChangeSettings stops there, without a
                // click, to show that a changed setting alone moves nothing.
                ParamValues[ParamId::HeatExchanger] = step.heatExchanger;
                ParamValues[ParamId::BypassPosition] = step.bypass;
                if (step.act == Act::Open)
                    Form1->BitBtnVelumo->click();
                break;
            // The same button opens and closes the window, so the steps of a row must alternate
            // Open and Close; two Opens in a row would close it.
            case Act::Close: Form1->BitBtnVelumo->click(); break;
            case Act::LeftRight: Form2->findChild<QPushButton*>(QStringLiteral("BitBtnLiRe"))->click(); break;
            }
            // Every step but Close must leave the window open, LeftRight and ChangeSettings
            // included.
            QCOMPARE(Form2->isVisible(), step.act != Act::Close);
            // The list has one name, so this also demands that all the other panels are hidden.
            if (step.visible)
                QCOMPARE(visiblePanels(), QStringList{step.visible});
            else
                QCOMPARE(visiblePanels(), onShow); // hiding the window leaves the panels as they were
            onShow = visiblePanels();
        }
    }

};

// The values and the pictures only read the windows, so one set of windows serves every row.
class OverviewValuesTest : public QObject {
    Q_OBJECT
private slots:
    // Started once for the class, so ParamValues and the labels carry over from row to row. Each
    // row therefore sets every value its own result depends on, such as the function of T6 next to
    // its temperature.
    void initTestCase() { startWindows(); }
    void cleanupTestCase() { stopWindows(); }

    void refresh_writesEveryPanel_data()
    {
        QTest::addColumn<Values>("values");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("text"); // null: not checked
        QTest::addColumn<int>("visible");  // -1: not checked
        // A null string, which the runner takes as "do not check the text". QString("") is empty
        // but not null, so the rows that use it do check that the label is blank.
        const QString none;
        using namespace ParamId;
        QTest::newRow("T1 as its page row") << Values{{TempNtc1, -203}} << int(RoleT1)
                                            << QStringLiteral("-20.3 \u00B0C") << -1;
        QTest::newRow("T5") << Values{{TempNtc5, 215}} << int(RoleT5) << QStringLiteral("21.5 \u00B0C") << 1;
        QTest::newRow("supply airflow") << Values{{ActualSupplyAir, 19999}} << int(RoleSupplyAirflow)
                                        << QStringLiteral("19999 m3/h") << -1;
        // Tenths of a percent are cut, not rounded: 1009 / 10 gives 100, where rounding would give
        // 101.
        QTest::newRow("fan control 1009 tenths") << Values{{SupplyFanControl, 1009}} << int(RoleSupplyFan)
                                                 << QStringLiteral("100%") << -1;
        // The cut goes towards zero, so -5 / 10 is 0 and no minus sign is shown.
        QTest::newRow("fan control -5 tenths") << Values{{ExhaustFanControl, -5}} << int(RoleExhaustFan)
                                               << QStringLiteral("0%") << -1;
        // The wheel speed counts in hundredths: 4999 / 100 is 49, though the value is almost 50.
        QTest::newRow("wheel 4999 hundredths") << Values{{ActualWheelSpeed, 4999}} << int(RoleHeatWheel)
                                               << QStringLiteral("49%") << 1;
        QTest::newRow("wheel turning") << Values{{ActualWheelSpeed, 1}} << int(RoleWheelRunning) << none << 1;
        QTest::newRow("wheel standing") << Values{{ActualWheelSpeed, 0}} << int(RoleWheelRunning) << none << 0;
        QTest::newRow("heating valve") << Values{{HeatingValve, 523}} << int(RoleHeatingValve)
                                       << QStringLiteral("52%") << -1;
        // Towards zero again: -1009 / 10 is -100, not -101.
        QTest::newRow("cooling valve negative") << Values{{CoolingValve, -1009}} << int(RoleCoolingValve)
                                                << QStringLiteral("-100%") << -1;
        QTest::newRow("bypass with an exchanger") << Values{{BypassControl, 10000}, {HeatExchanger, 1}}
                                                  << int(RoleBypass) << QStringLiteral("100%") << 1;
        // The text is still written, 5099 / 100 giving 50, although the item is hidden; hiding and
        // writing do not depend on each other.
        QTest::newRow("bypass hidden without exchanger") << Values{{BypassControl, 5099}, {HeatExchanger, 0}}
                                                         << int(RoleBypass) << QStringLiteral("50%") << 0;
        QTest::newRow("fire") << Values{{FireAlarm, 1}} << int(RoleFire) << QStringLiteral("FIRE") << -1;
        QTest::newRow("no fire") << Values{{FireAlarm, 0}} << int(RoleFire) << QString("") << -1;
        // Any value other than 0 counts as an alarm, negative ones too.
        QTest::newRow("frost") << Values{{FrostProtection, -1}} << int(RoleFrost) << QStringLiteral("FROST") << -1;
        QTest::newRow("no frost") << Values{{FrostProtection, 0}} << int(RoleFrost) << QString("") << -1;
        // The frost value is 1 here, so an empty text shows that RoleFrostT2 does not repeat the
        // alarm of RoleFrost.
        QTest::newRow("second frost text stays empty") << Values{{FrostProtection, 1}} << int(RoleFrostT2)
                                                       << QString("") << -1;
        QTest::newRow("exchanger frost") << Values{{ExchangerFrost, 1}} << int(RoleExchangerFrost)
                                         << QStringLiteral("Frost") << 1;
        QTest::newRow("no exchanger frost") << Values{{ExchangerFrost, 0}} << int(RoleExchangerFrost)
                                            << QStringLiteral("Frost") << 0;
        QTest::newRow("supply damper open") << Values{{SupplyDamperOpen, 1}} << int(RoleSupplyDamper) << none << 1;
        // The damper lamp lights for any value that is not 0, so 7 serves as well as 1.
        QTest::newRow("exhaust damper open") << Values{{ExhaustDamperOpen, 7}} << int(RoleExhaustDamper) << none << 1;
        QTest::newRow("exhaust damper shut") << Values{{ExhaustDamperOpen, 0}} << int(RoleExhaustDamper) << none << 0;
        QTest::newRow("supply filter pressure") << Values{{SupplyFilterPressure, 123}} << int(RoleSupplyFilter)
                                                << QStringLiteral("123 Pa") << -1;
        QTest::newRow("exhaust filter pressure") << Values{{ExhaustFilterPressure, 45}} << int(RoleExhaustFilter)
                                                 << QStringLiteral("45 Pa") << -1;
        QTest::newRow("T6 without function hidden") << Values{{FunctionT6, 0}, {TempNtc6, 215}} << int(RoleT6)
                                                     << QStringLiteral("21.5 \u00B0C") << 0;
        QTest::newRow("T6 function 2 shown") << Values{{FunctionT6, 2}, {TempNtc6, 215}} << int(RoleT6)
                                             << QStringLiteral("21.5 \u00B0C") << 1;
        // Being set to something is not enough for a sensor to be shown: function 2 shows T6,
        // while 0 and 3 hide it.
        QTest::newRow("T6 as frost contact hidden") << Values{{FunctionT6, 3}} << int(RoleT6) << none << 0;
        QTest::newRow("T7 function 1 shown") << Values{{FunctionT7, 1}, {TempNtc7, -5}} << int(RoleT7)
                                             << QStringLiteral("-0.5 \u00B0C") << 1;
        QTest::newRow("T7 function 4 hidden") << Values{{FunctionT7, 4}} << int(RoleT7) << none << 0;
    }
    void refresh_writesEveryPanel()
    {
        QFETCH(Values, values);
        QFETCH(int, role);
        QFETCH(QString, text);
        QFETCH(int, visible);
        // the opposite state first, so that the refresh must change what it checks
        for (const auto& [id, value] : values)
            ParamValues[id] = value == 0 ? 1 : 0;
        // For the row "wheel standing" this first pass sees speed 1 and lights the lamp; the
        // second sees 0 and must put it out. Without the first pass a lamp that was out from the
        // start would pass unrefreshed.
        Form2->RefreshOverview();
        for (const auto& [id, value] : values)
            ParamValues[id] = value;
        Form2->RefreshOverview();
        int items = 0;
        for (int p = 0; p < OverviewPanelCount; ++p) {
            QWidget* widget = item(role, p);
            if (!widget)
                continue;
            ++items;
            // The lamp rows have a null text, so the cast, which gives null for a lamp, is not
            // dereferenced.
            if (!text.isNull())
                QCOMPARE(qobject_cast<QLabel*>(widget)->text(), text);
            if (visible >= 0)
                QCOMPARE(!widget->isHidden(), visible == 1);
        }
        // A role must appear on at least one left and right pair. Without this a role that no
        // panel names would skip the whole loop and pass.
        QVERIFY(items >= 2);
    }

    void pictures_placeEveryItemWhereItsTableSays_clearOfEachOther_data()
    {
        QTest::addColumn<int>("panelIndex");
        for (int p = 0; p < OverviewPanelCount; ++p)
            QTest::newRow(OverviewPanels[p].picture) << p;
    }
    void pictures_placeEveryItemWhereItsTableSays_clearOfEachOther()
    {
        QFETCH(int, panelIndex);
        const OverviewPanelInfo& info = OverviewPanels[panelIndex];
        QString error;
        // Reads the place table that belongs to the picture. A table that cannot be read gives no
        // list, and the reason is left in error.
        const auto places = PicturePlaces(info.picture, &error);
        QVERIFY2(places, qPrintable(error));
        const QRect picture(0, 0, info.imageWidth, info.imageHeight);

        QStringList placed;
        for (const ItemPlace& place : *places) {
            const QString what = place.item + QLatin1String(": ");
            QVERIFY2(!placed.contains(place.item), qPrintable(what + "placed twice"));
            placed << place.item;
            QWidget* widget = panel(panelIndex)->findChild<QWidget*>(place.item);
            QVERIFY2(widget, qPrintable(what + "no such item on the panel"));
            // The table measures from the corner of the picture, the widget from the corner of the
            // panel. The box therefore moves right by imageLeft and down by 32 before the two are
            // compared.
            QCOMPARE(widget->geometry(), place.box.translated(info.imageLeft, 32));
            QVERIFY2(picture.contains(place.box), qPrintable(what + "off the picture"));
            // The inner loop runs over the same list by reference, so comparing addresses leaves
            // out the item itself, which would always overlap its own box.
            for (const ItemPlace& other : *places)
                QVERIFY2(&other == &place || !place.box.intersects(other.box), qPrintable(what + "overlaps " + other.item));
            if (auto* label = qobject_cast<QLabel*>(widget))
                for (int role = 0; role < OverviewRoleCount; ++role)
                    if (OverviewRoles[role].names[panelIndex] == place.item) {
                        // Measured with the label's own font, so an alarm at 21 pixels is held to
                        // its larger size. For a role with an empty text the width is 0 and the
                        // height alone decides.
                        const QFontMetrics metrics(label->font());
                        QVERIFY2(metrics.horizontalAdvance(widestText(role)) <= place.box.width()
                                     && metrics.height() <= place.box.height(),
                                 qPrintable(what + widestText(role) + " does not fit"));
                    }
        }
        // Every placed item exists on the panel and none is placed twice, so equal counts mean
        // that no widget is left without a place.
        QCOMPARE(placed.size(), panel(panelIndex)->findChildren<QWidget*>().size() - 1); // all but the picture
    }

    void placeTable_withAMalformedLine_isRefusedWhole_data()
    {
        QTest::addColumn<QString>("line");
        // Six fields: the last one, which names the drawing's element, is left out.
        QTest::newRow("missing field") << "LabelT1 10 20 64 16 center";
        // The second number ends in the letter O, not a zero, so a reader that stops at the first
        // bad character would take it as 2.
        QTest::newRow("not a number") << "LabelT1 10 2O 64 16 center sensor-T1";
        QTest::newRow("negative") << "LabelT1 -10 20 64 16 center sensor-T1";
        QTest::newRow("empty box") << "LabelT1 10 20 0 16 center sensor-T1";
        QTest::newRow("unknown alignment") << "LabelT1 10 20 64 16 middle sensor-T1";
    }
    void placeTable_withAMalformedLine_isRefusedWhole()
    {
        QFETCH(QString, line);
        QString error;
        // A comment, a blank line and one valid place. It is parsed alone first, so the refusal
        // that follows can come from the added line alone.
        const QString good = QStringLiteral("# comment\n\nLabelT2 10 40 64 16 left sensor-T2\n");
        QCOMPARE(ParsePlaces(good, &error)->size(), size_t(1));
        QVERIFY(!ParsePlaces(good + line + "\n", &error));
        QCOMPARE(error, QStringLiteral("line 4: ") + line);
    }
};

int main(int argc, char** argv) { return runTestClasses<OverviewWindowTest, OverviewValuesTest>(argc, argv); }

#include "OverviewTest.moc"
