/*
 * Merges two edited versions of a map against their base, in one of two forms told apart by the
 * number of arguments. With an output named, whole trios are merged in memory, saved as a new work
 * file and, when asked, drawn. As git's driver, one file is merged by the kind its path's suffix
 * names, and the result goes into ours. Both forms collect what clashed in one Conflicts, whose
 * report comes last and gives the exit status. The lists of sides hold base, ours and theirs, in
 * that order.
 */
#include "mergecommand.h"

#include "archive.h"
#include "cellarray.h"
#include "cellcolumns.h"
#include "changedregions.h"
#include "changepicture.h"
#include "changereport.h"
#include "exception.h"
#include "file.h"
#include "fileexception.h"
#include "invalidworkfileexception.h"
#include "mapdata.h"
#include "mapmerge.h"
#include "mapshapebeside.h"
#include "rawmapwriter.h"
#include "workfilereader.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <optional>

namespace {

// What the merge of one file or trio found in conflict, for its report.
struct Conflicts {
    QString strName;
    std::vector<CFieldChange> fields;
    QStringList whole; // files in conflict as a whole
    struct Part {
        CChangeReport::Grid nGrid;
        std::vector<CChangedRegion> regions;
        qint64 nCells;
    };
    std::vector<Part> parts;

    // An empty list adds no part, since Any takes the mere presence of a part as a conflict. The
    // number of cells is kept beside the regions because grouping merges neighbours and the report
    // states both.
    void Add(CChangeReport::Grid nGrid, const std::vector<CCellChange>& cells) {
        if (!cells.empty())
            parts.push_back({nGrid, CChangedRegions::Group(cells, 3), qint64(cells.size())});
    }
    // The closing line and the exit status both rest on this, so a new kind of conflict must be
    // tested here too, or git would take the file as merged.
    bool Any() const { return !fields.empty() || !whole.empty() || !parts.empty(); }

    // Prints the report; the exit status.
    int Print() const {
        QStringList lines;
        const CChangeReport fieldReport(CChangeReport::cells, 3);
        for (const CFieldChange& field : fields)
            lines << QStringLiteral("conflict: ") + fieldReport.FieldLine(field);
        for (const QString& str : whole)
            lines << QStringLiteral("conflict: ") + str;
        QStringList counts;
        if (!fields.empty())
            counts << QStringLiteral("%1 header %2")
                          .arg(fields.size())
                          .arg(fields.size() == 1 ? "field" : "fields");
        if (!whole.empty())
            counts << QStringLiteral("the whole file");
        for (const Part& part : parts) {
            // Each part has a report of its own because the grid decides how its places are named.
            const CChangeReport report(part.nGrid, 3);
            for (const CChangedRegion& region : part.regions)
                lines << QStringLiteral("conflict: ") +
                             QString::fromLatin1(report.RegionLine(region));
            counts << report.CountInAreas(part.nCells, part.regions.size());
        }
        // For level.wok with one field in conflict this reads "level.wok: conflicts: 1 header
        // field; the merge holds ours there."
        lines << (Any() ? QStringLiteral("%1: conflicts: %2; the merge holds ours there.")
                              .arg(strName, counts.join(QStringLiteral(", ")))
                        : QStringLiteral("%1: merged without conflicts.").arg(strName));
        std::fputs(qPrintable(lines.join(QLatin1Char('\n')) + QLatin1Char('\n')), stdout);
        return Any() ? 1 : 0;
    }
};

// The merged trio as a map to save: its header, cells and table, and its images from the
// first of the sides' folders that holds them under the merged names.
void TakeMerge(CMapData& map, CMapMerge& merge, const QStringList& folders) {
    const CWorkFileHeader& h = merge.header;
    // The cell arrays are moved out, so merge has none afterwards. Its header and its lists of
    // conflicts stay, and MergeTrios still reads those.
    CRawMapWriter(map).Reset(h, std::move(merge.pMapCells), std::move(merge.pTileCells));
    map.m_strTilesetPath = h.strTilesetPath;
    map.m_strWallpaperPath = h.strWallpaperPath;
    map.m_nWallpaperAlpha = h.nWallpaperAlpha;
    map.m_clrTileKey = h.clrTileKey;
    // Each image is looked for on its own, so the tileset may come from one folder and the
    // wallpaper from another. The first load that succeeds ends the search. When none does, the
    // map keeps the name and no error is raised here.
    for (const auto& [pImage, pstrName] : {std::pair{&map.m_imgTileset, &map.m_strTilesetPath},
                                           std::pair{&map.m_imgWallpaper, &map.m_strWallpaperPath}})
        for (const QString& strFolder : folders) {
            const CString strPath = CWorkFileReader::ResolveStoredName(strFolder, *pstrName);
            if (!strPath.isEmpty() && pImage->Load(strPath))
                break;
        }
}

int MergeTrios(const QStringList& sides, const QString& strOut, const QString& strPicture) {
    // The merge is complete in memory before anything is saved, so a side that cannot be read
    // throws while OUT is still untouched.
    CMapMerge merge = CMapMerge::MergeWorkFiles(sides[0], sides[1], sides[2]);
    for (const QString& strNotice : merge.notices)
        std::printf("note: %s\n", qPrintable(strNotice));
    CMapData map;
    // Ours comes first, then theirs, then the base, so that where two folders hold different
    // images of one name, ours is taken, as in a conflict.
    TakeMerge(map, merge,
              {QFileInfo(sides[1]).absolutePath(), QFileInfo(sides[2]).absolutePath(),
               QFileInfo(sides[0]).absolutePath()});
    for (const QString& strNotice : map.SaveWorkFileAs(strOut))
        std::printf("note: %s\n", qPrintable(strNotice));

    Conflicts conflicts;
    conflicts.strName = QFileInfo(strOut).fileName();
    conflicts.fields = merge.fieldConflicts;
    conflicts.Add(CChangeReport::cells, merge.cellConflicts);
    conflicts.Add(CChangeReport::tiles, merge.tileConflicts);
    if (!strPicture.isEmpty())
        CChangePicture::Write(map, merge.cellConflicts,
                              CChangedRegions::Group(merge.cellConflicts, 3), strPicture);
    return conflicts.Print();
}

QByteArray ReadWhole(const QString& strPath) {
    CFile file;
    file.Open(strPath, CFile::modeRead);
    QByteArray bytes(qsizetype(file.GetLength()), '\0');
    // Cut to what was really read, so that a short read leaves no zero bytes at the end to be
    // compared or written as content.
    bytes.resize(qsizetype(file.Read(bytes.data(), std::size_t(bytes.size()))));
    return bytes;
}

void WriteWhole(const QString& strPath, const char* pBytes, std::size_t nBytes) {
    CFile file;
    file.Open(strPath, CFile::modeWrite);
    file.Write(pBytes, nBytes);
    CFile::CommitTogether({&file});
}

// Files of different lengths merge only as wholes: one side's, where the other kept the
// base.
void MergeWholeFiles(const QStringList& sides, Conflicts& conflicts) {
    const QByteArray base = ReadWhole(sides[0]), ours = ReadWhole(sides[1]),
                     theirs = ReadWhole(sides[2]);
    // Both sides made the same change, or theirs made none: ours is already the result and its
    // file is not touched.
    if (ours == theirs || base == theirs)
        return;
    // Only theirs differs from the base, so it replaces ours entirely. Past this point both sides
    // changed, and differently.
    if (base == ours) {
        WriteWhole(sides[1], theirs.constData(), std::size_t(theirs.size()));
        return;
    }
    conflicts.whole << QStringLiteral("the files differ in length (base %1, ours %2, theirs %3 "
                                      "bytes); ours is kept.")
                           .arg(base.size())
                           .arg(ours.size())
                           .arg(theirs.size());
}

// The contents come from sides, while strPath serves to find the shape: git hands the driver
// temporary files, which have no .wok of their name beside them.
void MergeWordFiles(const QStringList& sides, const QString& strPath, bool bMap,
                    Conflicts& conflicts) {
    CFile files[3];
    for (int i = 0; i < 3; ++i)
        files[i].Open(sides[i], CFile::modeRead);
    const qint64 nBase = qint64(files[0].GetLength()), nOurs = qint64(files[1].GetLength()),
                 nTheirs = qint64(files[2].GetLength());
    // An empty base (git's for a file added on both sides) is an empty map of any size.
    if (nOurs != nTheirs || (nBase != 0 && nBase != nOurs)) {
        // Closed first because MergeWholeFiles opens the same paths again and may write to ours.
        for (CFile& file : files)
            file.Close();
        MergeWholeFiles(sides, conflicts);
        return;
    }
    const std::optional<std::pair<int, int>> shape =
        bMap ? MapShapeBeside(strPath, nOurs) : std::nullopt;
    // Without a shape the words form a single column: a file of 10 bytes is merged as 1 column and
    // 3 rows, and a conflict's row is then its word's index.
    const int nCols = shape ? shape->first : 1;
    const int nRows = shape ? shape->second : FileWordCount(nOurs);
    std::optional<CCellColumns> base;
    if (nBase != 0)
        base.emplace(files[0], nCols, nRows);
    CCellColumns ours(files[1], nCols, nRows), theirs(files[2], nCols, nRows);
    const CellArray merged = AllocateCellArray(nCols, nRows);
    const std::vector<CCellChange> cells =
        CMapMerge::MergeCells(base ? &*base : nullptr, ours, theirs, nCols, nRows, merged.get());

    // The merged cells are in an array of their own by now and the columns are not used again.
    // Ours must be closed before it is opened for writing below.
    for (CFile& file : files)
        file.Close();
    CFile output;
    output.Open(sides[1], CFile::modeWrite);
    // Exactly ours' length: a last partial word keeps its bytes, its missing ones stay away.
    const int nWhole = int(nOurs / 4);
    WriteCellWords(output, merged.get(), nWhole);
    // For 10 bytes, two whole words are written and then the 2 low bytes of merged[2], lowest
    // first as in the file. With a shape there is no tail, because MapShapeBeside accepts only a
    // size of exactly 4 bytes a cell.
    if (const int nTail = int(nOurs % 4); nTail > 0) {
        const DWORD dw = merged[std::size_t(nWhole)];
        const char tail[3] = {char(dw), char(dw >> 8), char(dw >> 16)};
        output.Write(tail, std::size_t(nTail));
    }
    CFile::CommitTogether({&output});
    conflicts.Add(shape  ? CChangeReport::cells
                  : bMap ? CChangeReport::words
                         : CChangeReport::tiles,
                  cells);
}

void MergeHeaderFiles(const QStringList& sides, Conflicts& conflicts) {
    std::optional<CWorkFileHeader> base;
    // An existing file of no bytes means there is no base. A missing one is not taken for that: it
    // goes to ReadHeader like any other file.
    if (QFileInfo(sides[0]).size() > 0 || !QFileInfo(sides[0]).isFile())
        base = CWorkFileReader::ReadHeader(sides[0]);
    const CWorkFileHeader ours = CWorkFileReader::ReadHeader(sides[1]);
    const CWorkFileHeader theirs = CWorkFileReader::ReadHeader(sides[2]);
    const CWorkFileHeader merged =
        CMapMerge::MergeFields(base ? &*base : nullptr, ours, theirs, false, conflicts.fields);
    // Opened for writing only now that both headers are read, because the output is ours itself.
    CFile output;
    output.Open(sides[1], CFile::modeWrite);
    CArchive ar(&output, CArchive::store);
    merged.Write(ar);
    // Closed before the commit, which needs the whole header in the file.
    ar.Close();
    CFile::CommitTogether({&output});
}

// git's %O %A %B %P: the result goes into OURS (%A); the kind and the map's shape come
// from the path in the work tree (%P).
int MergeOneFile(const QStringList& sides, const QString& strPath) {
    Conflicts conflicts;
    conflicts.strName = strPath;
    // Lower case, so that LEVEL.MAP is merged as a map too.
    const QString strSuffix = QFileInfo(strPath).suffix().toLower();
    if (strSuffix == QLatin1String("wok"))
        MergeHeaderFiles(sides, conflicts);
    else if (strSuffix == QLatin1String("map") || strSuffix == QLatin1String("tile"))
        MergeWordFiles(sides, strPath, strSuffix == QLatin1String("map"), conflicts);
    else
        throw CInvalidWorkFileException(
            QStringLiteral("%1 is no .wok, .map or .tile file.").arg(ReadableFileName(strPath)));
    return conflicts.Print();
}

} // namespace

int MergeCommand(const QStringList& args) {
    QStringList positional;
    QString strOut, strPicture;
    // Options may stand anywhere among the files. An option without a value after it reaches the
    // test for a leading dash and is refused like an unknown one.
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("-o") && i + 1 < args.size())
            strOut = args[++i];
        else if (args[i] == QLatin1String("--picture") && i + 1 < args.size())
            strPicture = args[++i];
        else if (args[i].startsWith(QLatin1Char('-')))
            return -1;
        else
            positional << args[i];
    }
    // The two forms exclude each other: three files need -o, and four allow neither -o nor
    // --picture. Anything else gives -1, at which main shows the usage text.
    const bool bTrio = positional.size() == 3 && !strOut.isEmpty();
    const bool bOneFile = positional.size() == 4 && strOut.isEmpty() && strPicture.isEmpty();
    if (!bTrio && !bOneFile)
        return -1;
    try {
        return bTrio ? MergeTrios(positional, strOut, strPicture)
                     : MergeOneFile(positional.mid(0, 3), positional[3]);
    } catch (const CException& e) {
        // Caught here and not left to main, whose status for an error is 1: git would read that as
        // a merge with conflicts.
        std::fprintf(stderr, "%s\n", qPrintable(e.GetErrorMessage()));
        return 2;
    }
}
