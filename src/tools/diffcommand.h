#pragma once

#include <QStringList>

// tarvel-tool diff OLD.wok NEW.wok [--json] [--picture OUT.png], and the git diff driver
// tarvel-tool diff --git PATH OLD-FILE OLD-HEX OLD-MODE NEW-FILE NEW-HEX NEW-MODE. Takes
// the arguments after "diff" and returns the exit status, as diff's: 0 equal, 1
// different, 2 trouble (the driver: 0 whenever it could print, as git stops at any other).
int DiffCommand(const QStringList& args);
