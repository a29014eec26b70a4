/*
 * Reads a work file in stages: the header, then checks on its names and shape, then the .map file
 * it names. The tile table is a separate call, made once the caller has an array for it. Names
 * stored in the header are resolved against the work file's folder and refused when they lead out
 * of it.
 */
#include "workfilereader.h"

#include "archive.h"
#include "file.h"
#include "fileexception.h"
#include "invalidworkfileexception.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

CWorkFileContents CWorkFileReader::ReadHeaderAndMap(const CString& strWokPath) {
    CWorkFileContents contents;
    CFile mapFile;
    contents.header = OpenMapFile(strWokPath, mapFile, contents.notices);
    const CWorkFileHeader& header = contents.header;
    // Allocated here but left zero; ReadTileTable fills such an array later.
    contents.pTileCells = AllocateCellArray(header.nTileCols, header.nTileRows);
    contents.pMapCells =
        ReadCellArray(mapFile, header.nMapCols, header.nMapRows, contents.nMapWordsRead);
    return contents;
}

CWorkFileHeader CWorkFileReader::OpenMapFile(const CString& strWokPath, CFile& mapFile,
                                             QStringList& notices) {
    const QFileInfo wok(strWokPath);
    const CString strFolder = wok.absolutePath();

    CWorkFileHeader header = ReadHeader(strWokPath);
    // Comes before the names are used in a path or a notice.
    for (const CString* pName :
         {&header.strTilesetPath, &header.strMapFile, &header.strWallpaperPath}) {
        if (HasControlCharacter(*pName))
            throw CFileException::OnOpen(CFileException::badPath, *pName);
    }
    // Must come before the size is worked out below: a negative count would turn into a huge
    // unsigned number there.
    if (const CString strProblem = header.Problem(ReadableFileName(wok.fileName()));
        !strProblem.isEmpty())
        throw CInvalidWorkFileException(strProblem);

    // The resolved path serves only as a check; the file is opened by its stored name and the
    // folder.
    const CString strMapPath = ResolveStoredName(strFolder, header.strMapFile);
    if (strMapPath.isEmpty()) {
        // Without a name of its own, the work file itself is the file at fault.
        throw CFileException::OnOpen(CFileException::badPath, header.strMapFile.isEmpty()
                                                                  ? wok.fileName()
                                                                  : header.strMapFile);
    }
    mapFile.Open(header.strMapFile, CFile::modeRead, strFolder);

    const std::uint64_t nHeld = mapFile.GetLength();
    // A 30 x 30 map needs 3600 bytes. The widening comes before the product, so it cannot overflow
    // an int.
    const std::uint64_t nSaid =
        std::uint64_t(header.nMapCols) * std::uint64_t(header.nMapRows) * sizeof(DWORD);
    // A short file is reported but still opens. A longer one passes without a notice, and
    // ReadHeaderAndMap asks only for the header's count of cells.
    if (nHeld < nSaid) {
        const QLocale english(QLocale::English);
        notices << QStringLiteral("%1 holds %2 bytes; %3 says %4: the rest reads as "
                                  "empty cells.")
                       .arg(ReadableFileName(QFileInfo(header.strMapFile).fileName()),
                            english.toString(qulonglong(nHeld)), ReadableFileName(wok.fileName()),
                            english.toString(qulonglong(nSaid)));
    }
    return header;
}

CWorkFileHeader CWorkFileReader::ReadHeader(const CString& strWokPath) {
    const QFileInfo wok(strWokPath);
    // A save killed amid its renames is finished first, so the trio read is one save's.
    CFile::CompleteCommit(wok.absoluteFilePath());
    CFile file;
    file.Open(wok.fileName(), CFile::modeRead, wok.absolutePath());
    CArchive ar(&file, CArchive::load);
    CWorkFileHeader header;
    try {
        header.Read(ar);
    } catch (const CFileException& e) {
        // These two causes mean that the content does not parse as a header, so they are reported
        // as a wrong kind of file. Any other cause passes through unchanged.
        if (e.m_cause != CFileException::endOfFile && e.m_cause != CFileException::genericException)
            throw;
        throw CInvalidWorkFileException(
            QStringLiteral("%1 is not a Tarvel work file. ").arg(ReadableFileName(wok.fileName())) +
                e.GetErrorMessage(),
            e.GetMessageBoxType());
    }
    return header;
}

void CWorkFileReader::ReadTileTable(const CString& strWokPath, DWORD* pCells, int nCount) {
    const QFileInfo wok(strWokPath);
    CFile file;
    // completeBaseName() drops only the last suffix: "a.b.wok" leads to "a.b.tile". The name comes
    // from the work file itself, as the header stores none for this file.
    file.Open(wok.completeBaseName() + QStringLiteral(".tile"), CFile::modeRead,
              wok.absolutePath());
    ReadCellWords(file, pCells, nCount);
}

CString CWorkFileReader::ResolveStoredName(const CString& strFolder, const CString& strName) {
    if (strName.isEmpty() || QDir::isAbsolutePath(strName))
        return {};
    // Cleaning first brings hidden climbs to the front: "a/../../x.map" becomes "../x.map" and is
    // refused, while "a/../x.map" becomes "x.map" and is kept. The slash in the test lets a name
    // such as "..x.map" through.
    const QString strClean = QDir::cleanPath(strName);
    if (strClean == QLatin1String("..") || strClean.startsWith(QLatin1String("../")))
        return {};
    return QDir(strFolder).filePath(strClean);
}
