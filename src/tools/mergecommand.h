#pragma once

#include <QStringList>

// tarvel-tool merge BASE.wok OURS.wok THEIRS.wok -o OUT.wok [--picture OUT.png], and git's
// merge driver tarvel-tool merge BASE OURS THEIRS PATH, which merges one .wok, .map or
// .tile file into OURS. Takes the arguments after "merge" and returns the exit status: 0
// merged, 1 merged with conflicts (ours kept in them), 2 trouble (nothing written), -1
// for arguments that make no merge.
int MergeCommand(const QStringList& args);
