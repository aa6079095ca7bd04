#pragma once

#include "TestPaths.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

namespace pellworth::test {

// The hand-made twelve-table catalog in tests/data/catalog.
inline QString fixtureCatalogDir() { return QStringLiteral(PELLWORTH_TEST_DATA_DIR "/catalog"); }

inline QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// bytes as a gzip stream.
QByteArray gzipBytes(const QByteArray& bytes);

// Copies the fixture catalog into folder, each table as "<name>.csv.gz".
void writeCompressedCatalog(const QString& folder);

}  // namespace pellworth::test
