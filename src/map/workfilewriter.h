#pragma once

#include "wintypes.h"

#include <QStringList>

class CMapData;

// Writes the .wok / .map / .tile trio of a map as one: all three are written completely
// before any replaces its old version, and the .wok takes its name last, so a save that
// fails on any file leaves the old trio whole and a new header never describes an old map.
// The images the map holds and its terrain rules file go along: one whose name the folder
// does not have yet is copied there (as a new file, never over another). A trio whose file
// would take the place of the map's tileset or wallpaper is refused before anything is
// written. Throws CException.
class CWorkFileWriter {
public:
    // Writes strWokName in strFolder and strSaveName + ".map" / ".tile" beside it. Returns
    // what the user should know of a save that succeeded: the images the work file will
    // open other than the map's own (a different file of that name is in the folder).
    // tilesetBytes, when given, is a tileset image made for this map (an import draws
    // one): it is written under the map's tileset name with the trio, replacing the file
    // there; wallpaperBytes likewise under the wallpaper's name.
    static QStringList Write(const CMapData& map, const CString& strFolder,
                             const CString& strWokName, const CString& strSaveName,
                             const QByteArray& tilesetBytes = {},
                             const QByteArray& wallpaperBytes = {});

    // The files a save as strWokPath writes, as absolute paths: the work file, then its
    // title + ".map" and + ".tile" beside it.
    static QStringList TrioPaths(const CString& strWokPath);
};
