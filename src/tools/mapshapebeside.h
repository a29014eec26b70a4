#pragma once

#include <QString>

#include <optional>
#include <utility>

// The columns and rows of the .map file at strMapPath as the work file of its name beside
// it (level.wok for level.map) gives them, when that shape takes exactly nBytes; none
// otherwise. The git drivers see one file at a time, and the .wok in the work tree is the
// best word on what its words are.
std::optional<std::pair<int, int>> MapShapeBeside(const QString& strMapPath, long long nBytes);

// The words in a file of nBytes, a last partial one included: the rows of the one column
// its words make without a shape. Beyond what a cell array holds, throws CMemoryException.
int FileWordCount(long long nBytes);
