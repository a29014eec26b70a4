/*
 * Runs the importer and prints each warning it returns on stderr; exceptions reach the caller.
 */
#include "importcommand.h"

#include "tiledimporter.h"

#include <cstdio>

void ImportCommand(const CString& strInPath, const CString& strWokPath) {
    for (const QString& strWarning : CTiledImporter::Import(strInPath, strWokPath))
        std::fprintf(stderr, "warning: %s\n", qPrintable(strWarning));
}
