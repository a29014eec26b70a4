/*
 * Creates the folder, writes and reads files by name within it, and throws when the folder or a
 * file cannot be written.
 */
#include "tempfolder.h"

#include <QFile>
#include <QFileInfo>
#include <stdexcept>

TempFolder::TempFolder() {
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
}

void TempFolder::write(const QString& name, const QByteArray& bytes) const {
    QFile f(file(name));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write a test file");
}

QByteArray TempFolder::read(const QString& name) const {
    QFile f(file(name));
    // A missing file reads as empty, so exists() must tell the two apart.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool TempFolder::exists(const QString& name) const {
    return QFileInfo::exists(file(name));
}
