#pragma once

#include "LoopbackServer.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

namespace pellworth::test {

// The twelve catalog tables as CSV text: a small catalog with sets of this year and of earlier
// years, which a test can change before serving it.
struct CatalogDump {
  QMap<QString, QByteArray> tables;  // table name → CSV text

  static CatalogDump small();
  static int currentYear();
  void addSet(const QString& setNum, const QString& name, int year);
};

QByteArray gzip(const QByteArray& data);

// A loopback server that publishes tables the way the catalog service does: GET and HEAD of
// "/media/downloads/<table>.csv.gz" with a Last-Modified header. Tests can make one table
// answer with an error status, a corrupt or cut-off body, or hold it back until release().
class CatalogDumpServer {
 public:
  // Gives the bytes of "<table>.csv.gz", or none for 404.
  using Source = std::function<std::optional<QByteArray>(const QString& table)>;

  explicit CatalogDumpServer(const CatalogDump& dump);
  explicit CatalogDumpServer(Source source);
  ~CatalogDumpServer();

  // The origin to store under the catalog download-location setting.
  QString origin() const { return server_.baseUrl(); }

  void serve(const CatalogDump& dump);
  void setLastModified(std::optional<QByteArray> value);
  void failTable(const QString& table, int status);
  void corruptTable(const QString& table);
  // The table's answer stops halfway and the connection closes.
  void cutTable(const QString& table);
  void holdTable(const QString& table);
  void release();

  // Requests seen so far, as "GET themes", "HEAD sets", … in arrival order.
  QStringList requests() const;

 private:
  void handle(const httplib::Request& request, httplib::Response& response);

  mutable std::mutex mutex_;
  std::condition_variable released_;
  Source source_;
  std::optional<QByteArray> lastModified_ = QByteArray("Thu, 26 Feb 2026 08:00:00 GMT");
  QMap<QString, int> failures_;
  QString corrupt_;
  QString cut_;
  QString held_;
  bool holding_ = false;
  QStringList requests_;
  LoopbackServer server_;  // last: it stops before the state above goes away
};

}  // namespace pellworth::test
