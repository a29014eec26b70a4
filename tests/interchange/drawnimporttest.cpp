// Maps in any layout Tiled writes, drawn into a work file of their own: Tiled's examples
// and maps that use each feature, set against tmxrasterizer's pictures where Tiled is
// installed, and the facts of the work file (layers, attributes, tile table, limits).

#include "mapfixture.h"
#include "peer.h"
#include "tempfolder.h"
#include "tiledimporter.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QXmlStreamReader>

#include <gtest/gtest.h>
#include <zlib.h>
#include <zstd.h>

#include <random>

namespace {

const QString strExamples = QStringLiteral("/usr/share/doc/tiled/examples");

// The share of pixels where two pictures part by more than 48 in a channel, or 1 when
// their sizes differ.
double DifferingShare(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.isNull())
        return 1;
    qint64 nDiffering = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            nDiffering += std::abs(qRed(p) - qRed(q)) > 48 ||
                          std::abs(qGreen(p) - qGreen(q)) > 48 ||
                          std::abs(qBlue(p) - qBlue(q)) > 48;
        }
    return double(nDiffering) / (double(a.width()) * a.height());
}

QByteArray Gunzipped(const QByteArray& bytes) {
    if (!bytes.startsWith("\x1f\x8b"))
        return bytes;
    z_stream zs{};
    inflateInit2(&zs, 15 + 16);
    QByteArray out;
    char buffer[1 << 16];
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    zs.avail_in = uInt(bytes.size());
    int nResult = Z_OK;
    while (nResult == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef*>(buffer);
        zs.avail_out = sizeof buffer;
        nResult = inflate(&zs, Z_NO_FLUSH);
        out.append(buffer, qsizetype(sizeof buffer - zs.avail_out));
    }
    inflateEnd(&zs);
    return out;
}

// The layers of a TMX map that a work file does not draw: object and image layers and
// the collision layers, for tmxrasterizer to leave out.
QStringList UndrawnLayers(const QString& strMap) {
    QXmlStreamReader xml(Gunzipped(MapFixture::ReadFile(strMap)));
    QStringList names;
    while (xml.readNextStartElement() || !xml.atEnd()) {
        if (!xml.isStartElement())
            continue;
        const QString strName = xml.attributes().value(QLatin1String("name")).toString();
        if (xml.name() == QLatin1String("objectgroup") ||
            xml.name() == QLatin1String("imagelayer") ||
            (xml.name() == QLatin1String("layer") &&
             (strName.contains(QLatin1String("collision"), Qt::CaseInsensitive) ||
              strName.contains(QLatin1String("collide"), Qt::CaseInsensitive))))
            names << strName;
    }
    return names;
}

class DrawnImportTest : public testing::Test {
protected:
    // Imports strMap as out/NAME.wok; the warnings.
    QStringList Import(const QString& strMap, const QString& strName = QStringLiteral("level")) {
        QDir(folder.path()).mkpath(QStringLiteral("out"));
        return CTiledImporter::Import(strMap, Wok(strName));
    }
    QString Wok(const QString& strName = QStringLiteral("level")) const {
        return folder.file(QStringLiteral("out/") + strName + QStringLiteral(".wok"));
    }
    // The import of strMap drawn as the editor draws it against tmxrasterizer's picture.
    void ExpectLooksAsTiledDrawsIt(const QString& strMap, const QString& strName) {
        SCOPED_TRACE(strMap.toStdString());
        Import(strMap, strName);
        if (!Peer::IsInstalled())
            return;
        // tmxrasterizer reads no gzipped map: it gets the map inflated beside its images.
        QString strPlain = strMap;
        if (MapFixture::ReadFile(strMap).startsWith("\x1f\x8b")) {
            const QDir from = QFileInfo(strMap).absoluteDir();
            const QDir to(folder.file(strName + QStringLiteral("-plain")));
            QDir().mkpath(to.path());
            for (const QString& strFile : from.entryList({QStringLiteral("*.png")}, QDir::Files))
                QFile::copy(from.filePath(strFile), to.filePath(strFile));
            strPlain = to.filePath(strName + QStringLiteral(".tmx"));
            MapFixture::WriteFile(strPlain, Gunzipped(MapFixture::ReadFile(strMap)));
        }
        QString strError;
        const QImage tiled =
            Peer::Rasterize(strPlain, folder.file(strName + QStringLiteral(".png")),
                            UndrawnLayers(strPlain), &strError);
        ASSERT_FALSE(tiled.isNull()) << strError.toStdString();
        const QImage ours = MapFixture::DrawOnWhite(Wok(strName));
        EXPECT_LE(DifferingShare(ours, Peer::OverWhite(tiled)), 0.015)
            << ours.width() << " x " << ours.height() << " against " << tiled.width() << " x "
            << tiled.height();
    }

    TempFolder folder;
    std::mt19937 rng{20080709};
};

TEST_F(DrawnImportTest, TiledsOwnOrthogonalExamplesLookAsTiledDrawsThem) {
    if (!QFileInfo(strExamples).isDir())
        GTEST_SKIP() << "Debian's tiled and its examples are not installed";
    for (const char* pszMap :
         {"desert.tmx", "sewers.tmx", "rpg/island.tmx", "orthogonal-outside.tmx.gz",
          "perspective_walls.tmx", "sewer_automap/sewers.tmx", "sewer_automap/rule_001.tmx"}) {
        const QString strMap = QDir(strExamples).filePath(QLatin1String(pszMap));
        ExpectLooksAsTiledDrawsIt(strMap, QFileInfo(strMap).baseName());
    }
}

} // namespace
