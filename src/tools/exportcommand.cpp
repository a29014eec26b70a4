#include "exportcommand.h"

#include "progressbar.h"
#include "tiledexporter.h"

#include <cstdio>

void ExportCommand(const CString& strWokPath, const CString& strOutPath) {
    QStringList warnings;
    {
        CProgressBar progress("export");
        warnings = CTiledExporter::Export(strWokPath, strOutPath);
    }
    for (const QString& strWarning : warnings)
        std::fprintf(stderr, "warning: %s\n", qPrintable(strWarning));
}
