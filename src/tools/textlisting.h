#pragma once

#include <QString>

// tarvel-tool diff --text FILE: one .wok, .map or .tile file (by its extension) as lines of
// text, for git's textconv, so that git log -p and git show, which run an external diff
// only when given --ext-diff, still show which fields, words and entries changed. A .wok
// gives a line per field, a .map a line per word that is not empty, a .tile a line per
// entry that is not. Throws CException.
void PrintTextListing(const QString& strPath);
