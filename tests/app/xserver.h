#pragma once

// A virtual X server for tests that run the editor as other processes on a window system.

#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <chrono>

// Waits until done() holds, or the time is up; the last answer.
template <class F> bool WaitFor(F done, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QThread::msleep(50);
    }
    return true;
}

// A child process that ends with the test.
class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
    QProcess& operator*() { return m_process; }
    QProcess* operator->() { return &m_process; }

private:
    QProcess m_process;
};

// An X server of its own for one test.
class XServer {
public:
    // FALSE when no X server can be started here.
    bool Start() {
        const QString strXvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (strXvfb.isEmpty())
            return false;
        // The server picks a free display and writes its number.
        m_server->start(strXvfb, {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten",
                                  "tcp", "-noreset"});
        if (!m_server->waitForStarted(5000))
            return false;
        QByteArray number;
        WaitFor(
            [&] {
                m_server->waitForReadyRead(50);
                number += m_server->readAllStandardOutput();
                return number.contains('\n') || m_server->state() == QProcess::NotRunning;
            },
            std::chrono::seconds(10));
        if (!number.contains('\n'))
            return false;
        m_strDisplay = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
        return true;
    }

    // The environment of a process on this server.
    QProcessEnvironment Environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_strDisplay);
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return env;
    }

private:
    Child m_server;
    QString m_strDisplay;
};
