#pragma once

#include <QString>

#include <functional>
#include <vector>

// Runs fn where permissions hold: when this process is root (as CI is, and root passes
// every permission check by accident), in a child process that has dropped root's rights
// for those of the user "nobody"; otherwise in place. The folders given, with all they
// hold, are handed over to that user first. Failed expectations in fn count for the
// calling test, and so does a child that crashes or cannot drop its rights.
void RunUnprivileged(const std::vector<QString>& folders, const std::function<void()>& fn);
