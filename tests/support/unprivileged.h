#pragma once

#include "toolrun.h"

#include <QString>

#include <functional>
#include <vector>

// Runs fn where permissions hold: when this process is root (as CI is, and root passes
// every permission check by accident), in a child process that has dropped root's rights
// for those of the user "nobody"; otherwise in place. The folders given, with all they
// hold, are handed over to that user first. Failed expectations in fn count for the
// calling test, and so does a child that crashes or cannot drop its rights.
void RunUnprivileged(const std::vector<QString>& folders, const std::function<void()>& fn);

// Runs the program at strProgram with args in strWorkDir as RunUnprivileged runs a function.
// As "nobody" it is started from a copy in a folder of its own under the system's temporary
// folder, with a home there for its settings, caches and runtime files: the original and the
// tests' own folders may lie where nobody may enter (a checkout in a private folder).
// strWorkDir must be one that nobody may enter.
ToolRun RunProgramUnprivileged(const QString& strProgram, const QStringList& args,
                               const QString& strWorkDir);
