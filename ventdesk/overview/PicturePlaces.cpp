/*
 * Reads the table that says where each item lies on a picture. PicturePlaces loads the resource
 * text, ParsePlaces walks its lines, and parseLine checks one line of seven fields: item name,
 * left, top, width, height, alignment and a last word kept as it stands. One bad line rejects the
 * whole table, so a caller gets all places or none.
 */
#include "PicturePlaces.h"

#include <QFile>

namespace {

std::optional<Qt::Alignment> alignment(const QString& word)
{
    if (word == QLatin1String("left"))
        return Qt::AlignLeft;
    if (word == QLatin1String("right"))
        return Qt::AlignRight;
    if (word == QLatin1String("center"))
        return Qt::AlignHCenter;
    return std::nullopt;
}

std::optional<ItemPlace> parseLine(const QString& line)
{
    const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (fields.size() != 7)
        return std::nullopt;
    int numbers[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[i] = fields[1 + i].toInt(&ok);
        // Left and top may be 0; a width or height of 0 passes here and is refused below.
        if (!ok || numbers[i] < 0 || numbers[i] > 10000)
            return std::nullopt;
    }
    const auto align = alignment(fields[5]);
    if (!align || numbers[2] == 0 || numbers[3] == 0)
        return std::nullopt;
    return ItemPlace{fields[0], QRect(numbers[0], numbers[1], numbers[2], numbers[3]), *align | Qt::AlignVCenter,
                     fields[6]};
}

} // namespace

std::optional<std::vector<ItemPlace>> ParsePlaces(const QString& text, QString* error)
{
    std::vector<ItemPlace> places;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const auto place = parseLine(line);
        if (!place) {
            *error = QStringLiteral("line %1: %2").arg(i + 1).arg(line);
            return std::nullopt;
        }
        places.push_back(*place);
    }
    return places;
}

std::optional<std::vector<ItemPlace>> PicturePlaces(const char* picture, QString* error)
{
    QFile file(QStringLiteral(":/overview/%1.places").arg(QLatin1String(picture)));
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.fileName() + QStringLiteral(": not in the program");
        return std::nullopt;
    }
    return ParsePlaces(QString::fromUtf8(file.readAll()), error);
}

QString PictureFile(const char* picture, int scale)
{
    const QString suffix = scale == 1 ? QString() : QStringLiteral("@%1x").arg(scale);
    return QStringLiteral(":/overview/%1%2.png").arg(QLatin1String(picture), suffix);
}
