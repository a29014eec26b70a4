// A tool's view of the document: it reads every cell and entry; the writes below are what
// the compiler refuses it.

#include "edittool.h"
#include "rawmapwriter.h"
#include "tarveldoc.h"

DWORD ReadEverything(CTarvelDoc& doc) {
    DWORD dwSum = doc.MapCell(0, 0) + doc.MapCells()[0] + doc.TileCells()[0] + doc.TileEntry(0);
    dwSum += DWORD(doc.Shape().nMapCols);
#if defined(REFUSED_CELL_REFERENCE)
    doc.MapCell(0, 0) = 1;
#elif defined(REFUSED_CELL_ARRAY)
    doc.MapCells()[0] = 1;
#elif defined(REFUSED_TILE_TABLE)
    doc.TileCells()[0] = 1;
#elif defined(REFUSED_RAW_WRITER)
    CRawMapWriter writer(doc);
    writer.MapCells()[0] = 1;
#elif defined(REFUSED_RECORDER)
    doc.m_recorder.SetMapCell(0, 0, 1);
#elif defined(REFUSED_SHAPE)
    doc.Shape().nMapCols = 1;
#endif
    return dwSum;
}
