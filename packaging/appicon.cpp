// Draws the application icon, the one the editor's windows carry, into PNG files for the
// desktop's icon theme: tarvel-appicon FOLDER SIZE... writes FOLDER/SIZExSIZE/apps/tarvel.png.

#include "resource.h"
#include "resourceimage.h"
#include "tarvelresources.h"

#include <QDir>
#include <QImage>
#include <QStringList>

#include <cstdio>

// Returns 2 for bad arguments and 1 when a file cannot be written. Sizes are taken in order, so
// icons drawn before a bad size stay on disk.
int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (args.size() < 2) {
        std::fputs("Usage: tarvel-appicon FOLDER SIZE...\n", stderr);
        return 2;
    }
    const CIconTemplate& icon = TarvelResources().icons.at(IDR_MAINFRAME);
    for (const QString& strSize : args.mid(1)) {
        bool bNumber = false;
        const int nSize = strSize.toInt(&bNumber);
        // toInt clears bNumber for text such as "48px", so only whole numbers from 1 to 1024 reach
        // the drawing.
        if (!bNumber || nSize < 1 || nSize > 1024) {
            std::fprintf(stderr, "Not an icon size: %s\n", qPrintable(strSize));
            return 2;
        }
        const QImage image =
            DrawResourceImage(nSize, nSize, [&](CDC& dc) { icon.pfnDraw(dc, nSize); });
        // %2 stands twice and takes the same number: FOLDER "out" with size 48 gives
        // out/48x48/apps.
        const QString strFolder = QStringLiteral("%1/%2x%2/apps").arg(args[0]).arg(nSize);
        const QString strFile = strFolder + QStringLiteral("/tarvel.png");
        // mkpath also succeeds when the folder exists, so a second run simply writes the picture
        // again.
        if (!QDir().mkpath(strFolder) || !image.save(strFile, "PNG")) {
            std::fprintf(stderr, "Cannot write %s\n", qPrintable(strFile));
            return 1;
        }
    }
    return 0;
}
