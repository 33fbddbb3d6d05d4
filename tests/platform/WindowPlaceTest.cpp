/*
 * Checks PlaceWindow against a table: a row gives a design frame, a remembered frame, a frame to
 * keep visible and the screens' areas, then the frame expected. Qt Test runs place() once for each
 * row that place_data() adds, and QFETCH finds the values by column name. Together the rows fix an
 * order of preference: a remembered frame wins if it still fits wholly, then the design frame if
 * it fits, and only a frame that does not fit is moved or cut.
 */
#include "TestMain.h"
#include "WindowPlace.h"

#include <QTest>

// Where a window opens: frames in desktop coordinates.
class WindowPlaceTest : public QObject {
    Q_OBJECT
private slots:
    void place_data()
    {
        QTest::addColumn<QRect>("design");
        // A null QRect here means that no place is remembered; in keepVisible, that there is
        // nothing to leave uncovered.
        QTest::addColumn<QRect>("remembered");
        QTest::addColumn<QRect>("keepVisible");
        QTest::addColumn<QList<QRect>>("areas");
        QTest::addColumn<QRect>("placed");
        // A 1366 x 768 laptop with a task bar of 30 at the bottom.
        const QList<QRect> laptop{{0, 0, 1366, 738}};
        const QList<QRect> wide{{0, 0, 1920, 1040}};
        const QRect main(632, 204, 728, 654); // the main window's frame at its design place
        const QRect buttons(640, 266, 697, 125);
        QTest::newRow("fits: the design place") << main << QRect() << QRect() << wide << main;
        // The design bottom is 204 + 654 = 858, past 738, so the top becomes 738 - 654 = 84.
        QTest::newRow("bottom below the task bar: moved up, size kept")
            << main << QRect() << QRect() << laptop << QRect(632, 84, 728, 654);
        QTest::newRow("past the right edge: moved left")
            << QRect(953, 305, 754, 537) << QRect() << QRect() << QList<QRect>{{0, 0, 1600, 860}} << QRect(846, 305, 754, 537);
        QTest::newRow("above and left of the area: moved in")
            << QRect(-50, -20, 400, 300) << QRect() << QRect() << QList<QRect>{{0, 30, 1280, 994}} << QRect(0, 30, 400, 300);
        QTest::newRow("larger than the area: cut to it")
            << QRect(100, 100, 1500, 900) << QRect() << QRect() << laptop << QRect(0, 0, 1366, 738);
        // Moved, the Graph window leaves as much of the buttons visible as it can: to the left, and
        // down as far as the area lets it.
        QTest::newRow("moved: leaves the buttons visible where it can")
            << QRect(953, 305, 754, 537) << QRect() << buttons << laptop << QRect(0, 201, 754, 537);
        // The buttons start at x = 640, so a width of 400 fits to their left at 240; on their
        // right, which ends at 1337, the area has no room.
        QTest::newRow("moved: a place beside the buttons")
            << QRect(900, 100, 400, 300) << QRect() << QRect(640, 66, 697, 125) << QList<QRect>{{0, 0, 1280, 300}}
            << QRect(240, 0, 400, 300);
        QTest::newRow("fits: the design place even over the buttons")
            << QRect(0, 0, 1004, 704) << QRect() << buttons << laptop << QRect(0, 0, 1004, 704);
        QTest::newRow("remembered and still on a screen")
            << main << QRect(10, 20, 728, 654) << QRect() << laptop << QRect(10, 20, 728, 654);
        QTest::newRow("remembered on a screen that is gone: the design rules")
            << main << QRect(2000, 20, 728, 654) << QRect() << laptop << QRect(632, 84, 728, 654);
        // The remembered right edge, 700 + 728 = 1428, passes 1366. The frame is then dropped, not
        // pushed in: the result comes from the design place.
        QTest::newRow("remembered partly outside: the design rules")
            << main << QRect(700, 100, 728, 654) << QRect() << laptop << QRect(632, 84, 728, 654);
        QTest::newRow("design on the second screen: placed there")
            << QRect(1500, 204, 728, 654) << QRect() << QRect() << QList<QRect>{{0, 0, 1366, 738}, {1366, 0, 1280, 994}}
            << QRect(1500, 204, 728, 654);
        // The first area counts as the primary, and the frame goes to its nearest corner: 1366 -
        // 400 = 966 and 738 - 300 = 438.
        QTest::newRow("design on no screen: onto the primary")
            << QRect(5000, 5000, 400, 300) << QRect() << QRect() << QList<QRect>{{0, 0, 1366, 738}, {1366, 0, 1280, 994}}
            << QRect(966, 438, 400, 300);
    }

    void place()
    {
        QFETCH(QRect, design);
        QFETCH(QRect, remembered);
        QFETCH(QRect, keepVisible);
        QFETCH(QList<QRect>, areas);
        QFETCH(QRect, placed);
        // The areas come before keepVisible here, unlike in the table's columns.
        QCOMPARE(PlaceWindow({design, remembered, areas, keepVisible}), placed);
    }
};

int main(int argc, char** argv) { return runTestClasses<WindowPlaceTest>(argc, argv); }

#include "WindowPlaceTest.moc"
