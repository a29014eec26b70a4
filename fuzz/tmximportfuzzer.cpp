// Feeds arbitrary Tiled maps to the import, which reads and checks them without writing:
// maps in the work file's layout are read cell for cell, any other is drawn (flips, groups,
// infinite chunks, image collections). An input whose first character other than white
// space is '<' is read as TMX, any other as TMJ. Beside the map lie t.png (2 x 2 tiles of
// 16 x 16 pixels) and w.png, so that maps naming them get past their images to the layers.

#include "exception.h"
#include "mapdata.h"
#include "tiledimporter.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cctype>
#include <cstddef>
#include <cstdint>

namespace {

QTemporaryDir& Folder() {
    static QTemporaryDir folder;
    static const bool bImages = [] {
        QImage tiles(32, 32, QImage::Format_RGB32);
        tiles.fill(Qt::magenta);
        tiles.save(folder.filePath("t.png"));
        QImage(8, 8, QImage::Format_ARGB32).save(folder.filePath("w.png"));
        return QDir(folder.path()).mkdir("out");
    }();
    (void)bImages;
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    std::size_t i = 0;
    while (i < nSize && std::isspace(pData[i]))
        ++i;
    const QString strPath = Folder().filePath(
        i < nSize && pData[i] == '<' ? QStringLiteral("m.tmx") : QStringLiteral("m.tmj"));
    {
        QFile file(strPath);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(reinterpret_cast<const char*>(pData), qint64(nSize));
    }
    try {
        const CTiledImport plan =
            CTiledImporter::Plan(strPath, Folder().filePath(QStringLiteral("out/level.wok")));
        // Whatever was read, the cells must be as many as the dimensions say.
        volatile DWORD sink = 0;
        for (int n = 0; n < plan.pMap->MapCellCount(); ++n)
            sink = sink + plan.pMap->MapCells()[std::size_t(n)];
        for (int n = 0; n < plan.pMap->TileCellCount(); ++n)
            sink = sink + plan.pMap->TileCells()[std::size_t(n)];
    } catch (const CException& e) {
        (void)e.GetErrorMessage();
    }
    QFile::remove(strPath);
    return 0;
}
