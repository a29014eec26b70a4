/*
 * Renders a map at a bounded size, darkens it, and lets the changed cells show through at full
 * brightness with red outlines around their regions. The steps depend on their order: the picture
 * is copied before it is dimmed, the cells are painted back from that copy, and the outlines go on
 * last so that no cell covers them. The result is encoded through a QFile that borrows the handle
 * of the CFile, which decides whether the output is kept.
 */
#include "changepicture.h"

#include "dc.h"
#include "file.h"
#include "fileexception.h"
#include "mapdata.h"
#include "mapdrawing.h"
#include "mapzoom.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

namespace {

constexpr int nMaxSide = 2048;

// The largest level up to 100 % at which the picture fits nMaxSide, or the smallest.
void FitZoom(CMapZoom& zoom, CSize sizeMap) {
    // Levels are tried from large to small. If none fits, the loop ends with level 0 set, and
    // Write thins that picture by its step.
    for (int nLevel = CMapZoom::nActualSize; nLevel >= 0; --nLevel) {
        zoom.SetLevel(nLevel);
        const CSize size = zoom.ToDevice(sizeMap);
        if (size.cx <= nMaxSide && size.cy <= nMaxSide)
            return;
    }
}

// The map's picture at the zoom, every nStep-th device pixel of it in each direction: drawn
// in bands, so that a map whose smallest zoom is still large is never held at that size.
QImage DrawSampled(const CMapData& map, CMapZoom& zoom, CSize size, int nStep) {
    // Both sides round up so that a partial last step still gets a pixel: 5000 pixels at step 3
    // give 1667. The minimum of 1 keeps a map without extent from asking for an empty image.
    QImage picture(std::max((size.cx + nStep - 1) / nStep, 1),
                   std::max((size.cy + nStep - 1) / nStep, 1), QImage::Format_RGB32);
    if (picture.isNull())
        return picture;
    picture.fill(Qt::white);
    if (nStep == 1) {
        CDC dc(&picture);
        CMapDrawing::Draw(dc, map, OVERLAY_NONE, false, CRect(0, 0, size.cx, size.cy), zoom);
        return picture;
    }
    // The band height is a multiple of nStep, so each band starts on a sampled row and the
    // division by nStep below is exact. At step 3 a band has 192 rows, and the second one starts
    // at picture row 64.
    const int nBandRows = nStep * 64;
    QImage band(size.cx, nBandRows, QImage::Format_RGB32);
    if (band.isNull())
        return QImage();
    for (int nTop = 0; nTop < size.cy; nTop += nBandRows) {
        band.fill(Qt::white);
        {
            CDC dc(&band);
            // Shifts the origin so that device row nTop of the map lands on row 0 of the band.
            dc.SetViewportOrg(0, -nTop);
            CMapDrawing::Draw(dc, map, OVERLAY_NONE, false,
                              CRect(0, nTop, size.cx, std::min(nTop + nBandRows, size.cy)), zoom);
        }
        for (int y = 0; y < nBandRows && nTop + y < size.cy; y += nStep) {
            const auto* pFrom = reinterpret_cast<const QRgb*>(band.constScanLine(y));
            auto* pTo = reinterpret_cast<QRgb*>(picture.scanLine((nTop + y) / nStep));
            // x * nStep stays inside the band because the picture's width was rounded up from
            // size.cx: at 5000 pixels and step 3 the last x is 1666, which reads pixel 4998.
            for (int x = 0; x < picture.width(); ++x)
                pTo[x] = pFrom[x * nStep];
        }
    }
    return picture;
}

} // namespace

void CChangePicture::Write(const CMapData& map, const std::vector<CCellChange>& cells,
                           const std::vector<CChangedRegion>& regions, const CString& strPath) {
    CMapZoom zoom;
    FitZoom(zoom, map.MapPixelSize());
    const CSize size = zoom.ToDevice(map.MapPixelSize());
    // Beyond the smallest zoom, every nStep-th pixel of it.
    const int nStep = (std::max(size.cx, size.cy) + nMaxSide - 1) / nMaxSide;
    // nStep is the longer side divided by 2048, rounded up: 2048 gives 1, 2049 gives 2, 5000 gives
    // 3. A map of no size gives 0, which is lifted to 1.
    QImage picture = DrawSampled(map, zoom, size, std::max(nStep, 1));
    if (picture.isNull())
        throw CFileException(CFileException::genericException, strPath);
    // A cell's pixels in the picture, at least one.
    const auto device = [&](const CRect& rectCells) {
        const CRect first = map.CellRect(rectCells.left, rectCells.top);
        const CRect last = map.CellRect(rectCells.right - 1, rectCells.bottom - 1);
        const int n = std::max(nStep, 1);
        // The top left rounds down and the end rounds up, so a thinned cell keeps each pixel it
        // touches: device pixels 10 to 15 at step 4 become picture pixels 2 and 3. The end is
        // exclusive here, and the 1 taken off below makes it QRect's inclusive corner.
        const QPoint topLeft(int(zoom.ToDevice(first.left) / n), int(zoom.ToDevice(first.top) / n));
        const QPoint end(int((zoom.ToDevice(last.right) + n - 1) / n),
                         int((zoom.ToDevice(last.bottom) + n - 1) / n));
        return QRect(topLeft, QPoint(std::max(end.x(), topLeft.x() + 1) - 1,
                                     std::max(end.y(), topLeft.y() + 1) - 1));
    };
    const QImage undimmed = picture.copy();
    QPainter painter(&picture);
    painter.fillRect(picture.rect(), QColor(0, 0, 0, 160));
    for (const CCellChange& cell : cells) {
        if (!map.IsMapCell(cell.nCol, cell.nRow))
            continue;
        const QRect rect = device(CRect(cell.nCol, cell.nRow, cell.nCol + 1, cell.nRow + 1));
        painter.drawImage(rect.topLeft(), undimmed, rect);
    }
    painter.setPen(QColor(255, 0, 0));
    // drawRect with this pen reaches one pixel past the rectangle's right and bottom. Moving only
    // the top left by one therefore puts the line just outside the region: pixels 4 to 7 are
    // framed at 3 and 8.
    for (const CChangedRegion& region : regions)
        painter.drawRect(device(region.rectCells).adjusted(-1, -1, 0, 0));
    painter.end();

    // An extension Qt cannot write selects PNG data, while the file keeps the name it was given.
    QByteArray format = QFileInfo(strPath).suffix().toLower().toLatin1();
    if (!QImageWriter::supportedImageFormats().contains(format))
        format = "png";
    CFile output;
    output.Open(strPath, CFile::modeWrite);
    QFile file;
    QImageWriter writer(&file, format);
    // DontCloseHandle leaves the handle to output, which must still close or abort it. The flush
    // is part of the condition so that buffered bytes that cannot be written count as a failure
    // before output.Close is reached.
    if (!file.open(output.GetHandle(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle) ||
        !writer.write(picture) || !file.flush()) {
        output.Abort();
        throw CFileException(CFileException::diskFull, strPath);
    }
    file.close();
    output.Close();
}
