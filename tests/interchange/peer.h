#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

// Debian's Tiled, run as the independent reader of what we write.
namespace Peer {

// Whether tmxrasterizer and tiled are installed.
bool IsInstalled();

// tmxrasterizer's picture of a map (transparent where nothing is drawn); null on failure,
// with the reason in *pstrError.
QImage Rasterize(const QString& strMapPath, QString* pstrError);
// The same of a map anywhere, into strPng, without the layers named in hidden.
QImage Rasterize(const QString& strMapPath, const QString& strPng, const QStringList& hidden,
                 QString* pstrError);

// tiled --export-map strFrom strTo (the format by strTo's extension); false with the
// reason in *pstrError when Tiled fails or writes nothing.
bool ExportMap(const QString& strFrom, const QString& strTo, QString* pstrError);

// img laid over white.
QImage OverWhite(const QImage& img);

} // namespace Peer
