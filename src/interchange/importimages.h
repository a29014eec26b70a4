#pragma once

#include "image.h"
#include "tiledimport.h"

#include <map>
#include <memory>
#include <vector>

class CMapData;
struct CTiledLayer;

// The images an import reads, each decoded once as the editor will decode it, and the
// copies of them that a work file in the output folder needs.
class CImportImages {
public:
    explicit CImportImages(QString strOutFolder) : m_strOutFolder(std::move(strOutFolder)) {}

    // The image at strPath (named strSource in strWhere); refuses a missing file or one
    // that is no image.
    const CImage& Load(const QString& strPath, const QString& strSource, const QString& strWhere);
    // The name the work file stores for the image at strPath: where it lies when that is in
    // the output folder or below, else its file name, with a copy to make there.
    QString StoredName(const QString& strPath, const QString& strWhere);
    // The wallpaper from an image layer: its image and its opacity as the alpha.
    void ReadWallpaper(const CTiledLayer& layer, CMapData& map);

    std::vector<CTiledImport::CImageCopy>& Copies() { return m_copies; }

private:
    QString m_strOutFolder;
    std::map<QString, std::unique_ptr<CImage>> m_images;
    std::vector<CTiledImport::CImageCopy> m_copies;
};

// A picture drawn for the map as PNG; refuses one that cannot be encoded, naming pszWhat.
QByteArray EncodedPng(const QImage& image, const char* pszWhat);
