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
    for (int nLevel = CMapZoom::nActualSize; nLevel >= 0; --nLevel) {
        zoom.SetLevel(nLevel);
        const CSize size = zoom.ToDevice(sizeMap);
        if (size.cx <= nMaxSide && size.cy <= nMaxSide)
            return;
    }
}

} // namespace

void CChangePicture::Write(const CMapData& map, const std::vector<CCellChange>& cells,
                           const std::vector<CChangedRegion>& regions, const CString& strPath) {
    CMapZoom zoom;
    FitZoom(zoom, map.MapPixelSize());
    const CSize size = zoom.ToDevice(map.MapPixelSize());
    QImage picture(std::max(size.cx, 1), std::max(size.cy, 1), QImage::Format_RGB32);
    if (picture.isNull())
        throw CFileException(CFileException::genericException, strPath);
    picture.fill(Qt::white);
    {
        CDC dc(&picture);
        CMapDrawing::Draw(dc, map, OVERLAY_NONE, false, CRect(0, 0, size.cx, size.cy), zoom);
    }
    const auto device = [&](const CRect& rectCells) {
        const CRect first = map.CellRect(rectCells.left, rectCells.top);
        const CRect last = map.CellRect(rectCells.right - 1, rectCells.bottom - 1);
        return QRect(
            QPoint(int(zoom.ToDevice(first.left)), int(zoom.ToDevice(first.top))),
            QPoint(int(zoom.ToDevice(last.right)) - 1, int(zoom.ToDevice(last.bottom)) - 1));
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
    for (const CChangedRegion& region : regions)
        painter.drawRect(device(region.rectCells).adjusted(-1, -1, 0, 0));
    painter.end();

    QByteArray format = QFileInfo(strPath).suffix().toLower().toLatin1();
    if (!QImageWriter::supportedImageFormats().contains(format))
        format = "png";
    CFile output;
    output.Open(strPath, CFile::modeWrite);
    QFile file;
    QImageWriter writer(&file, format);
    if (!file.open(output.GetHandle(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle) ||
        !writer.write(picture) || !file.flush()) {
        output.Abort();
        throw CFileException(CFileException::diskFull, strPath);
    }
    file.close();
    output.Close();
}
