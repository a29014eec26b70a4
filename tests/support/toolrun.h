#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QStringList>

#include <functional>
#include <sys/resource.h>

// How a run of a program ended: its exit status and what it printed.
struct ToolRun {
    int nExit;
    QByteArray out, err;
};

// Runs strProgram with args in strWorkDir and waits for it; childSetup runs in the
// program's process before it starts.
ToolRun RunProgram(const QString& strProgram, const QStringList& args, const QString& strWorkDir,
                   const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                   const std::function<void()>& childSetup = {});

// Runs this build's tarvel-tool with args in strWorkDir; childSetup runs in the tool's
// process before it starts.
ToolRun Tool(const QStringList& args, const QString& strWorkDir,
             const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
             const std::function<void()>& childSetup = {});

// Runs this build's tarvel-tool as RunProgramUnprivileged runs a program.
ToolRun ToolUnprivileged(const QStringList& args, const QString& strWorkDir);

// A childSetup under which writing past nBytes into any one file fails (EFBIG), as on a
// full disk.
std::function<void()> FileSizeLimit(rlim_t nBytes);
