/*
 * Runs two programs of Tiled as child processes and turns their results into a QImage or a written
 * file. Rasterize and ExportMap both go through Run, which waits for the program to end; each then
 * checks that the output it asked for is really there, since a clean exit alone does not prove it.
 * The error text is set only on failure.
 */
#include "peer.h"

#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>

namespace Peer {

namespace {

bool Run(const QString& strProgram, const QStringList& args, QString* pstrError) {
    QProcess process;
    process.start(QStandardPaths::findExecutable(strProgram), args);
    // A program that cannot be started ends here too, as waitForFinished then returns false, and
    // so does one still running after 30 seconds. The exit code means something only after a
    // normal exit, so the status is tested first.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        *pstrError = QStringLiteral("%1 %2 failed: %3")
                         .arg(strProgram, args.join(' '),
                              QString::fromLocal8Bit(process.readAllStandardError()));
        return false;
    }
    return true;
}

} // namespace

bool IsInstalled() {
    return !QStandardPaths::findExecutable(QStringLiteral("tmxrasterizer")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("tiled")).isEmpty();
}

QImage Rasterize(const QString& strMapPath, QString* pstrError) {
    return Rasterize(strMapPath, strMapPath + QStringLiteral(".png"), {}, pstrError);
}

QImage Rasterize(const QString& strMapPath, const QString& strPng, const QStringList& hidden,
                 QString* pstrError) {
    QStringList args;
    for (const QString& strLayer : hidden)
        args << QStringLiteral("--hide-layer") << strLayer;
    if (!Run(QStringLiteral("tmxrasterizer"), args << strMapPath << strPng, pstrError))
        return {};
    QImage image(strPng);
    if (image.isNull())
        *pstrError = QStringLiteral("tmxrasterizer wrote no picture of ") + strMapPath;
    return image;
}

bool ExportMap(const QString& strFrom, const QString& strTo, QString* pstrError) {
    // Tiled 1.8 resolves the images of a JSON map against a relative map name wrongly, so
    // both names are given whole.
    if (!Run(QStringLiteral("tiled"),
             {QStringLiteral("--export-map"), QFileInfo(strFrom).absoluteFilePath(),
              QFileInfo(strTo).absoluteFilePath()},
             pstrError))
        return false;
    if (!QFileInfo(strTo).isFile()) {
        *pstrError = QStringLiteral("tiled --export-map wrote no ") + strTo;
        return false;
    }
    return true;
}

QImage OverWhite(const QImage& img) {
    // RGB32 has no alpha, so transparent pixels come out as opaque white and compare equal with a
    // picture drawn on white.
    QImage out(img.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.drawImage(0, 0, img);
    return out;
}

} // namespace Peer
