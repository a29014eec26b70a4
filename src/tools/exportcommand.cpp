#include "exportcommand.h"

#include "tiledexporter.h"
#include "tiledjoiner.h"

#include <cstdio>

void ExportCommand(const CString& strWokPath, const CString& strOutPath, bool bAlphaTiles) {
    const auto keying =
        bAlphaTiles ? CTiledExporter::Keying::alphaTiles : CTiledExporter::Keying::transparentColor;
    for (const QString& strWarning : CTiledExporter::Export(strWokPath, strOutPath, keying))
        std::fprintf(stderr, "warning: %s\n", qPrintable(strWarning));
}

void JoinCommand(const CString& strIndexPath, const CString& strOutPath) {
    for (const QString& strWarning : CTiledJoiner::Join(strIndexPath, strOutPath))
        std::fprintf(stderr, "warning: %s\n", qPrintable(strWarning));
}
