#pragma once

#include "cellarray.h"
#include "workfileheader.h"

#include <QStringList>

class CFile;

// What a work file holds before it is put into the document.
struct CWorkFileContents {
    CWorkFileHeader header;
    CellArray pMapCells;   // header.nMapCols x header.nMapRows words
    CellArray pTileCells;  // header.nTileCols x header.nTileRows words, zero until read
    int nMapWordsRead = 0; // the words the .map file reached; the rest are zero
    // What the user should know of the work file that was read: a .map file shorter than
    // its header says.
    QStringList notices;
};

// Reads the .wok / .map / .tile trio. Failures throw CException; nothing is kept.
class CWorkFileReader {
public:
    // Reads and checks the .wok header, then reads the .map file it names. A stored name
    // that is empty, absolute, climbs out of the folder or holds a control character is
    // an invalid path.
    static CWorkFileContents ReadHeaderAndMap(const CString& strWokPath);
    // The same checks, with the .map file opened into mapFile but not read, for readers
    // that take its words a part at a time; notices as CWorkFileContents::notices.
    static CWorkFileHeader OpenMapFile(const CString& strWokPath, CFile& mapFile,
                                       QStringList& notices);

    // Reads the .wok header alone, unchecked; a file that ends early or holds an impossible
    // string is no work file and is said to be none. A save of the trio that a kill cut
    // short is completed first.
    static CWorkFileHeader ReadHeader(const CString& strWokPath);

    // Fills the tile table from the .tile file named after the .wok file's title.
    static void ReadTileTable(const CString& strWokPath, DWORD* pCells, int nCount);

    // A file name stored in a work file, resolved in the work file's folder; empty when the
    // name is absolute or climbs out of that folder.
    static CString ResolveStoredName(const CString& strFolder, const CString& strName);
};
