#pragma once

// The twenty menu pages in tab order, each with the menu number whose rows it carries.
struct MenuPage {
    const char* tabSheet;
    const char* caption;
    const char* scrollBox;
    int menu;
};

inline constexpr int MenuPageCount = 20;
extern const MenuPage MenuPages[MenuPageCount];

// The tab order index of the page that shows `menu`, or -1 when no page does.
int PageOfMenu(int menu);
