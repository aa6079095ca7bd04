/*
 * Compresses bytes to gzip in memory and uses that to lay out the fixture catalog as compressed
 * tables, one for each name the downloader lists.
 */
#include "CatalogFixtures.h"

#include "RebrickableDownloader.h"

#include <zlib.h>

namespace pellworth::test {

QByteArray gzipBytes(const QByteArray& bytes) {
  z_stream stream{};
  // Adding 16 to the window bits of 15 makes zlib write a gzip header and trailer instead of its
  // own.
  deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  QByteArray out(int(deflateBound(&stream, uLong(bytes.size()))) + 32, Qt::Uninitialized);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
  stream.avail_in = uInt(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = uInt(out.size());
  // One call finishes the stream because deflateBound sized the buffer for the whole input.
  deflate(&stream, Z_FINISH);
  out.truncate(qsizetype(stream.total_out));
  deflateEnd(&stream);
  return out;
}

void writeCompressedCatalog(const QString& folder) {
  QDir().mkpath(folder);
  for (const QString& name : RebrickableDownloader::allFiles()) {
    writeFile(QDir(folder).filePath(name + ".csv.gz"),
              gzipBytes(readFile(QDir(fixtureCatalogDir()).filePath(name + ".csv"))));
  }
}

}  // namespace pellworth::test
