#pragma once

#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

// The folder a benchmark writes its maps into, removed when the program ends.
inline QTemporaryDir& Folder() {
    static QTemporaryDir folder;
    return folder;
}

inline std::string PathOf(const QString& strName) {
    return Folder().filePath(strName).toStdString();
}

// Plain file I/O, what the editor's reading and writing of the same bytes is measured
// against: the whole file in one read, or in one write, synced when bSync.
inline void ReadWhole(const std::string& path, std::vector<char>& buffer) {
    FILE* f = std::fopen(path.c_str(), "rb");
    const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), f);
    benchmark::DoNotOptimize(n);
    std::fclose(f);
}

inline void WriteWhole(const std::string& path, const std::vector<char>& buffer, bool bSync) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    benchmark::DoNotOptimize(::write(fd, buffer.data(), buffer.size()));
    if (bSync)
        ::fsync(fd);
    ::close(fd);
}
