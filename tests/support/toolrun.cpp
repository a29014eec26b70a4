#include "toolrun.h"

#include <QProcess>

#include <csignal>
#include <unistd.h>

ToolRun Tool(const QStringList& args, const QString& strWorkDir, const QProcessEnvironment& env,
             const std::function<void()>& childSetup) {
    QProcess process;
    process.setWorkingDirectory(strWorkDir);
    process.setProcessEnvironment(env);
    if (childSetup)
        process.setChildProcessModifier(childSetup);
    process.start(TARVEL_TOOL, args);
    process.waitForFinished(30000);
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

std::function<void()> FileSizeLimit(rlim_t nBytes) {
    return [nBytes] {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{nBytes, nBytes};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(99);
    };
}
