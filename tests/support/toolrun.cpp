/*
 * Starts a program, waits for it and gathers its exit status and output; the tarvel-tool runs all
 * end in RunProgram or RunProgramUnprivileged.
 */
#include "toolrun.h"

#include "unprivileged.h"

#include <QProcess>

#include <csignal>
#include <unistd.h>

ToolRun RunProgram(const QString& strProgram, const QStringList& args, const QString& strWorkDir,
                   const QProcessEnvironment& env, const std::function<void()>& childSetup) {
    QProcess process;
    process.setWorkingDirectory(strWorkDir);
    process.setProcessEnvironment(env);
    // An empty function is not installed, as calling it in the child would throw.
    if (childSetup)
        process.setChildProcessModifier(childSetup);
    process.start(strProgram, args);
    // A program that cannot start says so instead of an exit status of its own.
    if (!process.waitForStarted())
        return {-1, {}, (strProgram + " cannot start: " + process.errorString()).toUtf8()};
    process.waitForFinished(30000);
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

ToolRun Tool(const QStringList& args, const QString& strWorkDir, const QProcessEnvironment& env,
             const std::function<void()>& childSetup) {
    return RunProgram(TARVEL_TOOL, args, strWorkDir, env, childSetup);
}

ToolRun ToolUnprivileged(const QStringList& args, const QString& strWorkDir) {
    return RunProgramUnprivileged(TARVEL_TOOL, args, strWorkDir);
}

std::function<void()> FileSizeLimit(rlim_t nBytes) {
    return [nBytes] {
        // By default SIGXFSZ ends the process at the first write past the limit. Ignored, which
        // lasts through the start of the program, it lets that write fail with EFBIG.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{nBytes, nBytes};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(99);
    };
}
