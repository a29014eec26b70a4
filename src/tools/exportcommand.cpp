/*
 * Runs an export or a join of Tiled maps and passes the returned warnings on to stderr, leaving
 * exceptions to the caller.
 */
#include "exportcommand.h"

#include "progressbar.h"
#include "tiledexporter.h"
#include "tiledjoiner.h"

#include <cstdio>

void ExportCommand(const CString& strWokPath, const CString& strOutPath, bool bAlphaTiles) {
    const auto keying =
        bAlphaTiles ? CTiledExporter::Keying::alphaTiles : CTiledExporter::Keying::transparentColor;
    QStringList warnings;
    {
        // The inner block destroys the progress bar before the first warning is printed, so the
        // bar's lifetime does not overlap that output.
        CProgressBar progress("export");
        warnings = CTiledExporter::Export(strWokPath, strOutPath, keying);
    }
    for (const QString& strWarning : warnings)
        std::fprintf(stderr, "warning: %s\n", qPrintable(strWarning));
}

void JoinCommand(const CString& strIndexPath, const CString& strOutPath) {
    for (const QString& strWarning : CTiledJoiner::Join(strIndexPath, strOutPath))
        std::fprintf(stderr, "warning: %s\n", qPrintable(strWarning));
}
