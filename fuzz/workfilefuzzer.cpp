// Feeds arbitrary work files to the reader. The input's first byte splits the rest into a
// .wok file and a .map file; the .tile file is the .map file's tail.

#include "archive.h"
#include "exception.h"
#include "file.h"
#include "tarveldoc.h"
#include "workfileheader.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

void WriteFile(const QString& strPath, const std::uint8_t* pData, std::size_t nSize) {
    QFile file(strPath);
    if (file.open(QIODevice::WriteOnly))
        file.write(reinterpret_cast<const char*>(pData), qint64(nSize));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    static QTemporaryDir folder;
    if (nSize == 0)
        return 0;
    const std::size_t nWok = std::min<std::size_t>(pData[0] * 2u, nSize - 1);
    const std::uint8_t* pWok = pData + 1;
    const std::uint8_t* pMap = pWok + nWok;
    const std::size_t nMap = nSize - 1 - nWok;
    WriteFile(folder.filePath("f.wok"), pWok, nWok);
    WriteFile(folder.filePath("f.map"), pMap, nMap);
    WriteFile(folder.filePath("f.tile"), pMap + nMap / 2, nMap - nMap / 2);

    CWorkFileHeader header;
    try {
        CFile file;
        file.Open("f.wok", CFile::modeRead, folder.path());
        CArchive ar(&file, CArchive::load);
        header.Read(ar);
    } catch (const CException& e) {
        (void)e.GetErrorMessage();
        return 0;
    }
    // Valid headers of huge maps would only measure the allocator: open the others.
    if (!header.Problem("f.wok").isEmpty() ||
        std::int64_t(header.nMapCols) * header.nMapRows <= (1 << 20)) {
        CTarvelDoc doc;
        try {
            doc.OpenWorkFile(folder.filePath("f.wok"));
        } catch (const CException& e) {
            (void)e.GetErrorMessage();
        }
        // Whatever happened, the arrays must match the dimensions.
        volatile DWORD sink = 0;
        for (int i = 0; i < doc.MapCellCount(); ++i)
            sink = sink + doc.m_pMapCells[i];
        for (int i = 0; i < doc.TileCellCount(); ++i)
            sink = sink + doc.m_pTileCells[i];
    }
    return 0;
}
