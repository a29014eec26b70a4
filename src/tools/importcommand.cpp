#include "importcommand.h"

#include "progressbar.h"
#include "tiledimporter.h"

#include <cstdio>

void ImportCommand(const CString& strInPath, const CString& strWokPath) {
    QStringList warnings;
    {
        CProgressBar progress("import");
        warnings = CTiledImporter::Import(strInPath, strWokPath);
    }
    for (const QString& strWarning : warnings)
        std::fprintf(stderr, "warning: %s\n", qPrintable(strWarning));
}
