/*
 * Builds a small Tiled map as text, with the tileset image it names, in a test's scratch folder.
 * The image is written first because the map refers to it by the bare name a.png and so needs it
 * alongside.
 */
#include "tiledforest.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

void WriteForestTiles(const TempFolder& folder) {
    QImage tiles(32, 16, QImage::Format_RGB32);
    tiles.fill(qRgb(30, 120, 200));
    // The fill already made both tiles blue, so just the right one is repainted; one pixel in four
    // there is magenta, starting with x = 16, y = 0.
    for (int y = 0; y < 16; ++y)
        for (int x = 16; x < 32; ++x)
            tiles.setPixel(x, y, (x + y) % 4 ? qRgb(220, 60, 40) : qRgb(255, 0, 255));
    ASSERT_TRUE(tiles.save(folder.file(QStringLiteral("a.png"))));
}

void WriteForest(const TempFolder& folder, const QString& strName, int nCols, int nRows) {
    WriteForestTiles(folder);
    QByteArray ground, trees;
    // With firstgid 1, 1 is ground, 2 a tree and 0 an empty cell: 4 x 2 cells give trees
    // 0,0,2,0,0,0,0,2.
    for (int i = 0; i < nCols * nRows; ++i) {
        ground += i == 0 ? "1" : ",1";
        trees += i == 0 ? "" : ",";
        trees += i % 5 == 2 ? "2" : "0";
    }
    const QByteArray size =
        QStringLiteral("width=\"%1\" height=\"%2\"").arg(nCols).arg(nRows).toLatin1();
    QFile file(folder.file(strName));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\"?>\n<map version=\"1.8\" orientation=\"orthogonal\" " + size +
               " tilewidth=\"16\" tileheight=\"16\">\n"
               " <tileset firstgid=\"1\" name=\"a\" tilewidth=\"16\" tileheight=\"16\">"
               "<image source=\"a.png\" trans=\"ff00ff\"/></tileset>\n <layer name=\"Ground\" " +
               size + "><data encoding=\"csv\">" + ground +
               "</data></layer>\n <layer name=\"Trees\" " + size + "><data encoding=\"csv\">" +
               trees + "</data></layer>\n</map>\n");
}
