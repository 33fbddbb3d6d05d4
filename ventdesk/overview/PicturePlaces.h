#pragma once
#include <QRect>
#include <QString>
#include <optional>
#include <vector>

// Where an item of a picture goes: its box in the picture's own pixels, how its text
// lines up in the box, and the id of the drawing element it describes.
struct ItemPlace {
    QString item;
    QRect box;
    Qt::Alignment align;
    QString describes;
};

// Reads a place table: one item a line, "name left top width height left|right|center
// element-id"; blank lines and lines starting with '#' are skipped. A malformed line gives
// no table at all and says which line in `error`.
std::optional<std::vector<ItemPlace>> ParsePlaces(const QString& text, QString* error);

// The place table of a picture compiled into the program (":/overview/<picture>.places").
std::optional<std::vector<ItemPlace>> PicturePlaces(const char* picture, QString* error);

// The resource path of a picture at `scale` (1 or 2) times its size; its drawing,
// pictures/<picture>.svg in the source, is rendered to these files at build time.
QString PictureFile(const char* picture, int scale);
