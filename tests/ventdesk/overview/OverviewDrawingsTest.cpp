// The Overview's drawings, the sources of its pictures, against their place tables: each
// drawing has the size of its picture, and every label or lamp stands near the element it
// describes and covers none of the drawing's elements. Read with Qt SVG from the source
// tree, so this runs where Qt SVG is (the build machine), not in the Windows build.
#include "OverviewItems.h"
#include "PicturePlaces.h"
#include "TestMain.h"

#include <QFile>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

QString drawingFile(const char* picture)
{
    return QStringLiteral(OVERVIEW_DRAWINGS "/%1.svg").arg(QLatin1String(picture));
}

// Every element of a drawing that has an id: what labels must keep clear of.
QStringList elementIds(const QString& file)
{
    QFile svg(file);
    if (!svg.open(QIODevice::ReadOnly))
        return {};
    QStringList ids;
    QXmlStreamReader xml(&svg);
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.attributes().hasAttribute(QLatin1String("id")))
            ids << xml.attributes().value(QLatin1String("id")).toString();
    return ids;
}

QRectF elementBox(QSvgRenderer& renderer, const QString& id)
{
    return renderer.transformForElement(id).mapRect(renderer.boundsOnElement(id));
}

// The gap between two boxes, 0 when they touch or overlap.
qreal gap(const QRectF& a, const QRectF& b)
{
    const qreal dx = std::max({0.0, b.left() - a.right(), a.left() - b.right()});
    const qreal dy = std::max({0.0, b.top() - a.bottom(), a.top() - b.bottom()});
    return std::max(dx, dy);
}

constexpr qreal NearItem = 30; // a label or lamp lies within this many pixels of what it describes

} // namespace

class OverviewDrawingsTest : public QObject {
    Q_OBJECT
private slots:
    void places_standOnWhatTheyDescribe_clearOfTheDrawing_data()
    {
        QTest::addColumn<int>("panelIndex");
        for (int p = 0; p < OverviewPanelCount; ++p)
            QTest::newRow(OverviewPanels[p].picture) << p;
    }
    void places_standOnWhatTheyDescribe_clearOfTheDrawing()
    {
        QFETCH(int, panelIndex);
        const OverviewPanelInfo& info = OverviewPanels[panelIndex];
        QString error;
        const auto places = PicturePlaces(info.picture, &error);
        QVERIFY2(places, qPrintable(error));
        QSvgRenderer renderer(drawingFile(info.picture));
        QVERIFY(renderer.isValid());
        QCOMPARE(renderer.defaultSize(), QSize(info.imageWidth, info.imageHeight));
        const QStringList ids = elementIds(drawingFile(info.picture));
        QVERIFY(ids.size() > 30);
        std::vector<std::pair<QString, QRectF>> elements;
        for (const QString& id : ids)
            elements.emplace_back(id, elementBox(renderer, id));

        for (const ItemPlace& place : *places) {
            const QString what = place.item + QLatin1String(": ");
            QVERIFY2(ids.contains(place.describes), qPrintable(what + "describes a missing element"));
            const qreal distance = gap(place.box, elementBox(renderer, place.describes));
            QVERIFY2(distance <= NearItem, qPrintable(what + QStringLiteral("%1 px from ").arg(distance) + place.describes));
            for (const auto& [id, box] : elements)
                QVERIFY2(!QRectF(place.box).intersects(box), qPrintable(what + "covers " + id));
        }
    }
};

int main(int argc, char** argv) { return runTestClasses<OverviewDrawingsTest>(argc, argv); }

#include "OverviewDrawingsTest.moc"
