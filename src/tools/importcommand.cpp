/*
 * Parses the import options and hands them to the Tiled importer, then prints its warnings.
 * Nothing is imported until each option has been accepted; a false return means the arguments were
 * unusable, while failures of the import itself are not caught here.
 */
#include "importcommand.h"

#include "progressbar.h"
#include "tiledimporter.h"

#include <QRegularExpression>

#include <cstdio>

namespace {

// Reads one option and its value into options; false for anything else.
bool ReadOption(const QString& strName, const QString& strValue, CImportOptions& options) {
    const auto match = [&](const char* pszPattern) {
        return QRegularExpression(QLatin1String(pszPattern)).match(strValue);
    };
    if (strName == QLatin1String("--split")) {
        if (strValue == QLatin1String("auto")) {
            options.bSplitAuto = true;
            return true;
        }
        // Each side is 1 to 9999 without leading zeros: "40x30" becomes a QSize of 40 by 30, while
        // "0x30" is refused.
        const QRegularExpressionMatch m = match("^([1-9]\\d{0,3})x([1-9]\\d{0,3})$");
        options.split =
            m.hasMatch() ? QSize(m.captured(1).toInt(), m.captured(2).toInt()) : QSize();
        return m.hasMatch();
    }
    if (strName == QLatin1String("--bake-bottom")) {
        if (strValue == QLatin1String("auto")) {
            options.bBakeAuto = true;
            return true;
        }
        const QRegularExpressionMatch m = match("^[1-9]\\d{0,5}$");
        options.nBakeBottom = m.hasMatch() ? strValue.toInt() : 0;
        return m.hasMatch();
    }
    if (strName == QLatin1String("--region")) {
        // The first two numbers may be negative, but the width and height start at 1. Nine digits
        // at most keep each number within an int.
        const QRegularExpressionMatch m =
            match("^(-?\\d{1,9}),(-?\\d{1,9}),([1-9]\\d{0,8}),([1-9]\\d{0,8})$");
        if (m.hasMatch())
            options.region = QRect(m.captured(1).toInt(), m.captured(2).toInt(),
                                   m.captured(3).toInt(), m.captured(4).toInt());
        return m.hasMatch();
    }
    return false;
}

} // namespace

bool ImportCommand(const CString& strInPath, const CString& strWokPath,
                   const QStringList& optionArgs) {
    CImportOptions options;
    QStringList valued = optionArgs;
    options.bAsPicture = valued.removeAll(QStringLiteral("--as-picture")) == 1;
    // The flag may appear once at most. Given twice, removeAll returns 2, bAsPicture stays false
    // and the sizes no longer add up, so the call is refused. What remains must pair each option
    // with a value: "--as-picture --split 40x30" leaves 2, and 2 + 1 matches the 3 given.
    if (valued.size() % 2 != 0 || valued.size() + (options.bAsPicture ? 1 : 0) != optionArgs.size())
        return false;
    for (qsizetype i = 0; i < valued.size(); i += 2)
        if (!ReadOption(valued[i], valued[i + 1], options))
            return false;
    QStringList warnings;
    {
        // The bar lives only for the import and is gone before the warnings are printed.
        CProgressBar progress("import");
        warnings = CTiledImporter::Import(strInPath, strWokPath, options);
    }
    for (const QString& strWarning : warnings)
        std::fprintf(stderr, "warning: %s\n", qPrintable(strWarning));
    return true;
}
