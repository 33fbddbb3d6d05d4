/*
 * Holds the fixed table of menu pages and finds a page's index by its menu number.
 */
#include "MenuPages.h"

// An entry's position is the index that PageOfMenu returns and that PageRow keeps as its page, so
// reordering entries renumbers pages. Sheet numbers do not follow this order: M11 sits on
// TabSheet14.
const MenuPage MenuPages[MenuPageCount] = {
    {"TabSheet1", "M01 Actual Controls", "ScrollBox1", 1},
    {"TabSheet2", "M02 Ventilation", "ScrollBox2", 2},
    {"TabSheet3", "M03 Heat Wheel", "ScrollBox3", 3},
    {"TabSheet4", "M04 Ventilation setting", "ScrollBox4", 4},
    {"TabSheet5", "M05 Digital Input", "ScrollBox5", 5},
    {"TabSheet6", "M06 Relay", "ScrollBox6", 6},
    {"TabSheet7", "M07 Analog Ouput", "ScrollBox7", 7},
    {"TabSheet8", "M08 Communication", "ScrollBox8", 8},
    {"TabSheet9", "M09 Analog Input", "ScrollBox9", 9},
    {"TabSheet10", "M10 Temp Control", "ScrollBox10", 10},
    {"TabSheet14", "M11 Bypass Settings", "ScrollBox11", 11},
    {"TabSheet15", "M12 Heat Exchanger Settings", "ScrollBox12", 12},
    {"TabSheet16", "M13 Preheat frost", "ScrollBox13", 13},
    {"TabSheet11", "M20 Failure's", "ScrollBox20", 20},
    {"TabSheet12", "M50 Miscellaneous", "ScrollBox50", 50},
    {"TabSheet17", "M60 Time clock", "ScrollBox60", 60},
    {"TabSheet18", "M70 Filters", "ScrollBox70", 70},
    {"TabSheet19", "M80 Modbus", "ScrollBox80", 80},
    {"TabSheet20", "M90 SD card", "ScrollBox90", 90},
    {"TabSheet13", "M99 Service", "ScrollBox99", 99},
};

int PageOfMenu(int menu)
{
    for (int i = 0; i < MenuPageCount; ++i)
        if (MenuPages[i].menu == menu)
            return i;
    // collectPageRows relies on -1 to leave out table rows whose menu has no page, such as menu
    // 30.
    return -1;
}
