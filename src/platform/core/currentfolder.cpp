/*
 * Holds one folder for the whole process, taken from the working directory on first use and made
 * absolute by Set, and joins relative names to it.
 */
#include "currentfolder.h"

#include <QDir>

namespace {

CString& Folder() {
    static CString folder = QDir::currentPath();
    return folder;
}

} // namespace

CString CCurrentFolder::Get() {
    return Folder();
}

void CCurrentFolder::Set(const CString& strFolder) {
    Folder() = QDir(strFolder).absolutePath();
}

CString CCurrentFolder::Resolve(const CString& strName) {
    return QDir::isAbsolutePath(strName) ? strName : QDir(Folder()).filePath(strName);
}
