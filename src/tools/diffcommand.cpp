/*
 * Compares two files and reports the differences as text, JSON or a picture, or serves git as its
 * external diff. DiffCommand sorts out the arguments. Both ways of comparing collect their results
 * in a Findings first and print only afterwards, so a file that cannot be read produces no
 * half-finished listing. The plain diff turns the findings into its exit status, while the git
 * path returns 0 even after an error it has caught and printed.
 */
#include "diffcommand.h"

#include "cellarray.h"
#include "cellcolumns.h"
#include "changedregions.h"
#include "changepicture.h"
#include "changereport.h"
#include "exception.h"
#include "file.h"
#include "imagesides.h"
#include "mapdata.h"
#include "mapdiff.h"
#include "mapshapebeside.h"
#include "rawmapwriter.h"
#include "textlisting.h"
#include "workfilereader.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <optional>

namespace {

// One kind of place that changed (cells, tile-table entries, words) and its regions.
struct Part {
    CChangeReport::Grid nGrid;
    const char* pszKey; // its JSON array
    std::vector<CChangedRegion> regions;
    // Counts changed places, not regions.
    qint64 nChanged = 0;
};

struct Findings {
    std::vector<CFieldChange> fields;
    QStringList notes;
    std::vector<Part> parts;

    // Notes do not count as differences: two maps with equal numbers but different tileset
    // pictures are still equal, and the exit status is 0.
    bool IsEqual() const {
        return fields.empty() && std::all_of(parts.begin(), parts.end(),
                                             [](const Part& part) { return part.nChanged == 0; });
    }
};

Part MakePart(CChangeReport::Grid nGrid, const char* pszKey,
              const std::vector<CCellChange>& changes) {
    return {nGrid, pszKey, CChangedRegions::Group(changes, 2), qint64(changes.size())};
}

QString Summary(const Findings& findings) {
    if (findings.IsEqual())
        return QStringLiteral("No differences.");
    QStringList counts;
    if (!findings.fields.empty())
        counts << QStringLiteral("%1 header %2")
                      .arg(findings.fields.size())
                      .arg(findings.fields.size() == 1 ? "field" : "fields");
    // Parts without changes are skipped, giving for example "Changed: 1 header field, 12 cells in
    // 2 areas."
    for (const Part& part : findings.parts)
        if (part.nChanged > 0)
            counts << CChangeReport(part.nGrid, 2).CountInAreas(part.nChanged, part.regions.size());
    return QStringLiteral("Changed: ") + counts.join(QStringLiteral(", ")) + QLatin1Char('.');
}

void PrintText(const Findings& findings) {
    QByteArray out;
    // FieldLine looks only at the number of sides, so the grid passed here has no effect.
    const CChangeReport fieldReport(CChangeReport::cells, 2);
    for (const CFieldChange& field : findings.fields)
        out += fieldReport.FieldLine(field).toLocal8Bit() + '\n';
    for (const QString& strNote : findings.notes)
        out += QStringLiteral("note: %1\n").arg(strNote).toLocal8Bit();
    for (const Part& part : findings.parts) {
        const CChangeReport report(part.nGrid, 2);
        for (const CChangedRegion& region : part.regions)
            out += report.RegionLine(region) + '\n';
    }
    out += Summary(findings).toLocal8Bit() + '\n';
    // The output is gathered in one buffer and written by length in a single call, which spares a
    // large diff a call per line.
    std::fwrite(out.constData(), 1, std::size_t(out.size()), stdout);
}

void PrintJson(const Findings& findings, const QString& strOld, const QString& strNew) {
    QJsonArray fields;
    for (const CFieldChange& field : findings.fields)
        fields.append(QJsonObject{
            {"field", field.pField->pszName}, {"old", field.values[0]}, {"new", field.values[1]}});
    QJsonObject json{{"old", strOld},
                     {"new", strNew},
                     {"equal", findings.IsEqual()},
                     {"fields", fields},
                     {"notes", QJsonArray::fromStringList(findings.notes)}};
    for (const Part& part : findings.parts) {
        QJsonArray regions;
        const CChangeReport report(part.nGrid, 2);
        for (const CChangedRegion& region : part.regions)
            regions.append(report.RegionJson(region));
        // Each part adds two keys, such as "cells" with its regions and "changed_cells" with the
        // number of places. Both are present even when nothing changed.
        json[QLatin1String(part.pszKey)] = regions;
        json[QStringLiteral("changed_") + QLatin1String(part.pszKey)] = part.nChanged;
    }
    std::fputs(QJsonDocument(json).toJson().constData(), stdout);
}

// What a designer should know before trusting equal numbers: images that are missing, and
// tilesets whose pictures differ.
QStringList ImageNotes(const CMapDiff& diff, const QString& strOld, const QString& strNew) {
    QStringList notes;
    // Each stored name is resolved from the folder of its own work file, so the same name in two
    // folders can lead to two different images.
    const CImageSides tilesets(strOld, diff.oldHeader.strTilesetPath, strNew,
                               diff.newHeader.strTilesetPath);
    const CImageSides wallpapers(strOld, diff.oldHeader.strWallpaperPath, strNew,
                                 diff.newHeader.strWallpaperPath);
    notes << tilesets.MissingNotes("tileset") << wallpapers.MissingNotes("wallpaper");
    // Differ needs both images loaded, so a missing tileset gives only the missing note and not
    // this one as well.
    if (tilesets.Differ())
        notes << QStringLiteral("the tilesets differ: equal tile numbers may be different "
                                "pictures.");
    return notes;
}

// The report is printed before the picture is made. If the picture fails, the exception comes
// after the report is already on stdout, and DiffCommand returns 2.
int DiffWorkFiles(const QString& strOld, const QString& strNew, bool bJson,
                  const QString& strPicture) {
    const CMapDiff diff = CMapDiff::CompareWorkFiles(strOld, strNew);
    Findings findings;
    findings.fields = diff.fields;
    findings.notes = diff.notices;
    const CWorkFileHeader &a = diff.oldHeader, &b = diff.newHeader;
    // The common part is the smaller of each measure: 30 x 20 against 40 x 10 is reported as
    // compared over 30 x 10.
    if (a.nMapCols != b.nMapCols || a.nMapRows != b.nMapRows)
        findings.notes << QStringLiteral("the maps differ in size (%1 x %2 and %3 x %4 cells); "
                                         "their cells are compared over the common %5 x %6.")
                              .arg(a.nMapCols)
                              .arg(a.nMapRows)
                              .arg(b.nMapCols)
                              .arg(b.nMapRows)
                              .arg(std::min(a.nMapCols, b.nMapCols))
                              .arg(std::min(a.nMapRows, b.nMapRows));
    findings.notes << ImageNotes(diff, strOld, strNew);
    // The cells must be pushed first, because the picture below takes its regions from parts[0].
    findings.parts.push_back(MakePart(CChangeReport::cells, "cells", diff.cells));
    findings.parts.push_back(MakePart(CChangeReport::tiles, "tiles", diff.tiles));
    if (bJson)
        PrintJson(findings, strOld, strNew);
    else
        PrintText(findings);
    if (!strPicture.isEmpty()) {
        // The picture shows the new file's map, which is opened afresh because the diff result
        // supplies only headers and changes here.
        CMapData map;
        CRawMapWriter(map).OpenWorkFile(strNew);
        CChangePicture::Write(map, diff.cells, findings.parts[0].regions, strPicture);
    }
    return findings.IsEqual() ? 0 : 1;
}

// One side of a file git hands over: its bytes' length, or none for /dev/null.
std::optional<qint64> GitSideLength(const QString& strPath) {
    // An absent side is kept apart from an existing file of 0 bytes, because DiffGitFile gives
    // only the absent one the other side's length.
    if (strPath == QLatin1String("/dev/null"))
        return std::nullopt;
    CFile file;
    file.Open(strPath, CFile::modeRead);
    return qint64(file.GetLength());
}

// The words of one side as a grid: the file's, or zeros in place of a file that is not
// there (an added or deleted file).
class GitSide {
public:
    GitSide(const QString& strPath, int nCols, int nRows) {
        if (strPath == QLatin1String("/dev/null")) {
            // The array is a member because m_columns is given a raw pointer into it and is used
            // after the constructor returns.
            m_zeros = AllocateCellArray(nCols, nRows);
            m_columns.emplace(m_zeros.get(), nCols, nRows);
        } else {
            m_file.Open(strPath, CFile::modeRead);
            m_columns.emplace(m_file, nCols, nRows);
        }
    }
    CCellColumns& Columns() { return *m_columns; }

private:
    // m_file and m_zeros are declared before m_columns, so they are destroyed after the columns
    // built on them. Keep that order.
    CFile m_file;
    CellArray m_zeros;
    std::optional<CCellColumns> m_columns;
};

// The kind of file is judged by the path in the repository, while the bytes are read from the two
// files git names. A .wok yields only header fields, whereas a .map or .tile yields one part of
// changed places.
Findings DiffGitFile(const QString& strPath, const QString& strOld, const QString& strNew) {
    Findings findings;
    const QString strSuffix = QFileInfo(strPath).suffix().toLower();
    if (strSuffix == QLatin1String("wok")) {
        std::optional<CWorkFileHeader> oldHeader, newHeader;
        if (strOld != QLatin1String("/dev/null"))
            oldHeader = CWorkFileReader::ReadHeader(strOld);
        if (strNew != QLatin1String("/dev/null"))
            newHeader = CWorkFileReader::ReadHeader(strNew);
        // A null header stands for the side where the file does not exist, as when it is added or
        // deleted.
        findings.fields = CMapDiff::CompareFields(oldHeader ? &*oldHeader : nullptr,
                                                  newHeader ? &*newHeader : nullptr, false);
        return findings;
    }
    const std::optional<qint64> nOld = GitSideLength(strOld), nNew = GitSideLength(strNew);
    // An absent side takes the length of the other: a new file of 2400 bytes is compared with 2400
    // bytes of zeros and gets no note about length. With both sides absent the two lengths are 0.
    const qint64 nOldBytes = nOld.value_or(nNew.value_or(0));
    const qint64 nNewBytes = nNew.value_or(nOldBytes);
    const bool bMap = strSuffix == QLatin1String("map");
    // A shape is looked up only when both lengths agree, since the one shape found is applied to
    // both sides.
    std::optional<std::pair<int, int>> shape;
    if (bMap && nOldBytes == nNewBytes)
        shape = MapShapeBeside(strPath, nOldBytes);
    if (nOldBytes != nNewBytes)
        findings.notes << QStringLiteral("the files differ in length (%1 and %2 bytes); their "
                                         "words are compared over the first %3 bytes.")
                              .arg(nOldBytes)
                              .arg(nNewBytes)
                              .arg(std::min(nOldBytes, nNewBytes));
    // Only a .map with a known shape is reported by column and row. One without is listed by word
    // index, and a .tile by tile number.
    const CChangeReport::Grid nGrid = shape  ? CChangeReport::cells
                                      : bMap ? CChangeReport::words
                                             : CChangeReport::tiles;
    // Without a shape the grid is one column wide with a row for each word, so sides of different
    // lengths get different row counts.
    GitSide oldSide(strOld, shape ? shape->first : 1,
                    shape ? shape->second : FileWordCount(nOldBytes));
    GitSide newSide(strNew, shape ? shape->first : 1,
                    shape ? shape->second : FileWordCount(nNewBytes));
    findings.parts.push_back(
        MakePart(nGrid, bMap ? "cells" : "tiles",
                 CMapDiff::CompareCells(oldSide.Columns(), newSide.Columns())));
    return findings;
}

// git's external diff: PATH OLD-FILE OLD-HEX OLD-MODE NEW-FILE NEW-HEX NEW-MODE, and for a
// rename the new path and a note after them; PATH alone for an unmerged path.
int GitDiff(const QStringList& args) {
    const QString& strPath = args.value(0);
    if (args.size() == 1) {
        std::printf("* Unmerged path %s\n", qPrintable(strPath));
        return 0;
    }
    // A rename brings nine arguments, with the new path at index 7. With seven arguments both
    // names in the heading are the same.
    const QString strNewPath = args.size() >= 8 ? args[7] : strPath;
    std::printf("diff --tarvel a/%s b/%s\n", qPrintable(strPath), qPrintable(strNewPath));
    // For a rename the suffix is that of the first path, and DiffGitFile is later given this same
    // path.
    const QString suffix = QFileInfo(strPath).suffix().toLower();
    if (suffix != QLatin1String("wok") && suffix != QLatin1String("map") &&
        suffix != QLatin1String("tile")) {
        std::printf("%s is no .wok, .map or .tile file; not compared.\n", qPrintable(strPath));
        return 0;
    }
    try {
        // PrintText runs only once the comparison has returned, so a file that throws leaves the
        // heading followed by its message and no partial listing.
        PrintText(DiffGitFile(strPath, args[1], args[4]));
    } catch (const CException& e) {
        // A damaged file in history must not stop git log -p: it is said, and git goes on.
        std::printf("%s\n", qPrintable(e.GetErrorMessage()));
    }
    return 0;
}

} // namespace

// Returns -1 for arguments it cannot use, which is distinct from the statuses 0, 1 and 2.
int DiffCommand(const QStringList& args) {
    if (!args.isEmpty() && args[0] == QLatin1String("--git")) {
        const QStringList gitArgs = args.mid(1);
        // The counts are those after "--git": 1 for an unmerged path, 7 for an ordinary change, 9
        // for a rename. GitDiff indexes its arguments relying on this check.
        if (gitArgs.size() != 1 && gitArgs.size() != 7 && gitArgs.size() != 9)
            return -1;
        return GitDiff(gitArgs);
    }
    // With any other number of arguments, "--text" falls through to the loop below and is refused
    // there as an unknown option.
    if (args.size() == 2 && args[0] == QLatin1String("--text")) {
        try {
            PrintTextListing(args[1]);
            return 0;
        } catch (const CException& e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.GetErrorMessage()));
            return 2;
        }
    }
    QStringList positional;
    bool bJson = false;
    QString strPicture;
    // "--picture" as the last argument has no value to take, so it drops to the test for a leading
    // "--" and gives -1. Options may stand before, between or after the two paths.
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--json"))
            bJson = true;
        else if (args[i] == QLatin1String("--picture") && i + 1 < args.size())
            strPicture = args[++i];
        else if (args[i].startsWith(QLatin1String("--")))
            return -1;
        else
            positional << args[i];
    }
    // Exactly two paths are required, the old one first. That order decides which values are
    // printed as old and whose map the picture shows.
    if (positional.size() != 2)
        return -1;
    try {
        return DiffWorkFiles(positional[0], positional[1], bJson, strPicture);
    } catch (const CException& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.GetErrorMessage()));
        return 2;
    }
}
