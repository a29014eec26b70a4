#pragma once

#include <QByteArray>
#include <QFileInfo>

// The steps that CFile's commits and CCommitJournal's completion share.

// The hidden names that a file's writers give their temporary files beside it:
// ".NAME.tarvel-" and six random letters or digits.

// The full path of target's temporary names without the random letters.
QByteArray TempPrefix(const QFileInfo& target);
// prefix with random letters.
QByteArray RandomTempName(const QByteArray& prefix);
// Whether pszName (a name in a folder, no path) is one of strTargetName's temporary names.
bool IsTempNameOf(const char* pszName, const QString& strTargetName);

// Gives temp (a hidden name) target's name, replacing a file there when bReplace, else only
// where none exists (a new file that finds its name taken is removed, *pbPlaced false).
// 0, or the errno of the failure.
int PlaceFile(const QByteArray& temp, const QByteArray& target, bool bReplace, bool* pbPlaced);
// Puts the names in strFolder on disk. Throws CFileException.
void SyncFolder(const QString& strFolder);
