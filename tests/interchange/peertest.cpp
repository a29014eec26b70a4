// What Tiled itself makes of our exports: its pictures against ours, and its own copies of
// the files read back into the same trio.

#include "peer.h"
#include "layerencoding.h"
#include "mapfixture.h"
#include "rawmapwriter.h"
#include "tempfolder.h"
#include "tiledexporter.h"
#include "tiledimporter.h"

#include <QDir>

#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

namespace {

class PeerTest : public testing::Test {
protected:
    void SetUp() override {
        if (!Peer::IsInstalled())
            GTEST_SKIP() << "Debian's tiled (tmxrasterizer) is not installed";
    }

    // The source tree's example (when there is one) as map -1, the worked example's shape
    // as map 0, then random maps, each in a folder of its own.
    QString MakeMap(int nMap) {
        const QString strFolder = folder.file(QStringLiteral("map%1").arg(nMap));
        return nMap < 0 ? MapFixture::CopyExample(strFolder)
                        : MapFixture::MakeMapFiles(nMap, strFolder, rng);
    }

    TempFolder folder;
    std::mt19937 rng{20080709};
};

// Where two pictures differ, for the failure message.
std::string Difference(const QImage& expected, const QImage& actual) {
    if (expected.size() != actual.size())
        return QStringLiteral("size %1 x %2, expected %3 x %4")
            .arg(actual.width())
            .arg(actual.height())
            .arg(expected.width())
            .arg(expected.height())
            .toStdString();
    int nDiffering = 0;
    QString strFirst;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            if (expected.pixel(x, y) != actual.pixel(x, y) && nDiffering++ == 0)
                strFirst = QStringLiteral("first at (%1, %2): #%3, expected #%4")
                               .arg(x)
                               .arg(y)
                               .arg(actual.pixel(x, y), 8, 16, QChar('0'))
                               .arg(expected.pixel(x, y), 8, 16, QChar('0'));
    return nDiffering == 0
               ? std::string()
               : QStringLiteral("%1 pixels differ, %2").arg(nDiffering).arg(strFirst).toStdString();
}

// The largest difference of a colour channel between two pictures of one size.
int MaxChannelDifference(const QImage& a, const QImage& b) {
    int nMax = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            nMax = std::max({nMax, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q))});
        }
    return nMax;
}

// Whether the map's wallpaper is drawn translucent somewhere.
bool HasTranslucentWallpaper(const QString& strWok) {
    CMapData map;
    CRawMapWriter(map).OpenWorkFile(strWok);
    if (map.m_imgWallpaper.IsNull() || BYTE(map.m_nWallpaperAlpha) == 0)
        return false;
    const QString strPath = QFileInfo(strWok).absoluteDir().filePath(map.m_strWallpaperPath);
    return BYTE(map.m_nWallpaperAlpha) != 255 || QImage(strPath).hasAlphaChannel();
}

TEST_F(PeerTest, TiledDrawsTheExportPixelForPixelAsTarvelDoes) {
    for (int nMap = -1; nMap < 16; ++nMap) {
        const QString strWok = MakeMap(nMap);
        if (strWok.isEmpty())
            continue; // no example in this tree
        const QImage rendered = MapFixture::DrawOnWhite(strWok);
        for (const char* pszExtension : {"tmx", "tmj"}) {
            SCOPED_TRACE(QStringLiteral("map %1 as %2").arg(nMap).arg(pszExtension).toStdString());
            const QString strOut = QFileInfo(strWok).absoluteDir().filePath(
                QStringLiteral("tiled/map.") + pszExtension);
            QDir().mkpath(QFileInfo(strOut).absolutePath());
            EXPECT_EQ(CTiledExporter::Export(strWok, strOut), QStringList());
            QString strError;
            const QImage tiled = Peer::Rasterize(strOut, &strError);
            ASSERT_FALSE(tiled.isNull()) << strError.toStdString();
            const QImage tiledOverWhite = Peer::OverWhite(tiled);
            // A translucent wallpaper is rounded up to three times on Tiled's side (Qt's
            // opacity, its straight-alpha picture, laying that over white) and once on ours,
            // which blends exactly onto white: there the two may part by two steps.
            // Everything else is the same to the bit.
            if (HasTranslucentWallpaper(strWok)) {
                ASSERT_EQ(rendered.size(), tiledOverWhite.size());
                EXPECT_LE(MaxChannelDifference(rendered, tiledOverWhite), 2);
            } else {
                EXPECT_EQ(Difference(rendered, tiledOverWhite), "");
            }
        }
    }
}

TEST_F(PeerTest, WhatTiledWritesOfTheExportImportsBackToTheSameTrio) {
    using namespace LayerEncoding;
    for (int nMap = -1; nMap < 3; ++nMap) {
        const QString strWok = MakeMap(nMap);
        if (strWok.isEmpty())
            continue;
        const QString strName = QFileInfo(strWok).completeBaseName();
        const QDir dir = QFileInfo(strWok).absoluteDir();
        const QStringList original = MapFixture::FilesIn(dir.path());
        dir.mkpath(QStringLiteral("ours"));
        dir.mkpath(QStringLiteral("tiled"));
        for (const bool bTmx : {true, false}) {
            const QString strExtension = bTmx ? QStringLiteral(".tmx") : QStringLiteral(".tmj");
            const QString strOurs = dir.filePath(QStringLiteral("ours/map") + strExtension);
            ASSERT_EQ(CTiledExporter::Export(strWok, strOurs), QStringList());
            const QString strText = QString::fromUtf8(MapFixture::ReadFile(strOurs));
            for (const Encoding encoding : {csv, base64, zlib, gzip, xmlTiles}) {
                if (encoding == xmlTiles && !bTmx)
                    continue;
                const QString strCase = QStringLiteral("map %1, %2 in %3")
                                            .arg(nMap)
                                            .arg(QLatin1String(Name(encoding)), strExtension);
                SCOPED_TRACE(strCase.toStdString());
                // Our file in that encoding, then Tiled's copy of it in the other format (XML
                // tiles exist in TMX only).
                const QString strIn = dir.filePath(
                    QStringLiteral("ours/map-%1%2").arg(int(encoding)).arg(strExtension));
                MapFixture::WriteFile(strIn, Reencode(strText, bTmx, encoding).toUtf8());
                const bool bTiledTmx = encoding == xmlTiles || !bTmx;
                const QString strTiled = dir.filePath(
                    QStringLiteral("tiled/map-%1-%2%3")
                        .arg(int(encoding))
                        .arg(int(bTmx))
                        .arg(bTiledTmx ? QStringLiteral(".tmx") : QStringLiteral(".tmj")));
                QString strError;
                ASSERT_TRUE(Peer::ExportMap(strIn, strTiled, &strError)) << strError.toStdString();
                const QString strTiledText = QString::fromUtf8(MapFixture::ReadFile(strTiled));
                const char* pszMark = encoding == csv      ? (bTiledTmx ? "csv" : "\"data\":[")
                                      : encoding == zlib   ? "zlib"
                                      : encoding == gzip   ? "gzip"
                                      : encoding == base64 ? "base64"
                                                           : "<tile gid=";
                EXPECT_TRUE(strTiledText.contains(QLatin1String(pszMark)))
                    << "Tiled did not keep the encoding";
                // Tiled took the white background as the map's own.
                EXPECT_TRUE(strTiledText.contains(QLatin1String(
                    bTiledTmx ? "backgroundcolor=\"#ffffff\"" : "\"backgroundcolor\":\"#ffffff\"")))
                    << strTiledText.left(400).toStdString();

                // Back into a folder of its own: the trio and its images, byte for byte.
                const QString strBack =
                    dir.filePath(QStringLiteral("back-%1-%2").arg(int(encoding)).arg(int(bTmx)));
                dir.mkpath(strBack);
                CTiledImporter::Import(strTiled, QDir(strBack).filePath(strName + ".wok"));
                EXPECT_EQ(MapFixture::FilesIn(strBack), original);
                for (const QString& strFile : original)
                    EXPECT_EQ(MapFixture::ReadFile(QDir(strBack).filePath(strFile)),
                              MapFixture::ReadFile(dir.filePath(strFile)))
                        << strFile.toStdString();
            }
        }
    }
}

} // namespace
