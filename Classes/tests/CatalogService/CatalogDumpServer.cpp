/*
 * Builds a small catalog as CSV text and serves it gzip-compressed over loopback HTTP, with faults
 * a test can switch on. serve() turns a dump into a source function; handle() logs each request,
 * applies a hold or an error status, asks the source for the body, then damages or cuts it if told
 * to. Test threads and the handler share the settings and the log under one mutex.
 */
#include "CatalogDumpServer.h"
#include "TimeBounds.h"

#include <QDate>
#include <QStringList>

#include <zlib.h>

#include <chrono>

namespace pellworth::test {

int CatalogDump::currentYear() { return QDate::currentDate().year(); }

CatalogDump CatalogDump::small() {
  const QByteArray thisYear = QByteArray::number(currentYear());
  CatalogDump dump;
  // The rows refer to each other by id, so an id changed in one table has to change in the others:
  // inventory 1 belongs to set 1000-1 and lists part 3001 in color 4, figure fig-000001 and set
  // 1001-1.
  dump.tables = {
      {"themes", "id,name,parent_id\n1,Town,\n2,City,1\n"},
      {"colors",
       "id,name,rgb,is_trans,num_parts,num_sets,y1,y2\n0,Black,05131D,False,1,1,1957,2026\n"
       "4,Red,C91A09,False,1,1,1957,2026\n"},
      {"part_categories", "id,name\n11,Bricks\n"},
      {"parts", "part_num,name,part_cat_id,part_material\n3001,Brick 2 x 4,11,Plastic\n3002,Brick 2 x 3,11,Plastic\n"},
      {"part_relationships", "rel_type,child_part_num,parent_part_num\nM,3002,3001\n"},
      {"elements", "element_id,part_num,color_id,design_id\n300121,3001,4,3001\n300126,3001,0,3001\n"},
      {"minifigs", "fig_num,name,num_parts,img_url\nfig-000001,Police Officer,4,\n"},
      {"sets",
       "set_num,name,year,theme_id,num_parts,img_url\n"
       "1000-1,Police Station," +
           thisYear +
           ",2,400,\n"
           "1001-1,Fire Truck," +
           thisYear +
           ",2,120,\n"
           "900-1,Town House,2001,1,300,\n"
           "901-1,Gas Station,1999,1,200,\n"},
      {"inventories", "id,version,set_num\n1,1,1000-1\n2,1,900-1\n"},
      {"inventory_parts",
       "inventory_id,part_num,color_id,quantity,is_spare,img_url\n1,3001,4,2,False,\n"
       "2,3002,0,1,False,\n"},
      {"inventory_sets", "inventory_id,set_num,quantity\n1,1001-1,1\n"},
      {"inventory_minifigs", "inventory_id,fig_num,quantity\n1,fig-000001,2\n"},
  };
  return dump;
}

// Puts the set in theme 1 with 10 parts: "2000-1", "Barn" and 2010 append the row
// 2000-1,Barn,2010,1,10, with an empty image column. Nothing is quoted, so a comma in the name
// would shift the columns after it.
void CatalogDump::addSet(const QString& setNum, const QString& name, int year) {
  tables["sets"] += QStringLiteral("%1,%2,%3,1,10,\n").arg(setNum, name).arg(year).toUtf8();
}

QByteArray gzip(const QByteArray& data) {
  z_stream stream{};
  deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);  // +16: gzip wrapper
  // The bound depends on the stream's settings, so it is asked for after deflateInit2; it leaves
  // room for the single Z_FINISH call to write everything.
  QByteArray out(int(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
  stream.avail_in = uInt(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = uInt(out.size());
  deflate(&stream, Z_FINISH);
  out.truncate(int(stream.total_out));
  deflateEnd(&stream);
  return out;
}

CatalogDumpServer::CatalogDumpServer(const CatalogDump& dump) : CatalogDumpServer(Source()) { serve(dump); }

CatalogDumpServer::CatalogDumpServer(Source source) : source_(std::move(source)) {
  // httplib routes HEAD requests to Get handlers too, so handle() has to tell the two methods
  // apart.
  server_.server().Get(
      R"(/media/downloads/([a-z_]+)\.csv\.gz)",
      [this](const httplib::Request& request, httplib::Response& response) { handle(request, response); });
}

// Wakes a handler that is still held, so it need not wait out its time limit.
CatalogDumpServer::~CatalogDumpServer() { release(); }

void CatalogDumpServer::serve(const CatalogDump& dump) {
  QMap<QString, QByteArray> compressed;
  for (auto it = dump.tables.begin(); it != dump.tables.end(); ++it) compressed.insert(it.key(), gzip(it.value()));
  std::lock_guard lock(mutex_);
  source_ = [compressed](const QString& table) -> std::optional<QByteArray> {
    if (!compressed.contains(table)) return std::nullopt;
    return compressed.value(table);
  };
}

void CatalogDumpServer::setLastModified(std::optional<QByteArray> value) {
  std::lock_guard lock(mutex_);
  lastModified_ = std::move(value);
}

void CatalogDumpServer::failTable(const QString& table, int status) {
  std::lock_guard lock(mutex_);
  failures_.insert(table, status);
}

void CatalogDumpServer::corruptTable(const QString& table) {
  std::lock_guard lock(mutex_);
  corrupt_ = table;
}

void CatalogDumpServer::cutTable(const QString& table) {
  std::lock_guard lock(mutex_);
  cut_ = table;
}

void CatalogDumpServer::holdTable(const QString& table) {
  std::lock_guard lock(mutex_);
  held_ = table;
  holding_ = true;
}

void CatalogDumpServer::release() {
  {
    std::lock_guard lock(mutex_);
    holding_ = false;
  }
  released_.notify_all();
}

QStringList CatalogDumpServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void CatalogDumpServer::handle(const httplib::Request& request, httplib::Response& response) {
  const QString table = QString::fromStdString(request.matches[1]);
  std::unique_lock lock(mutex_);
  // Logged before any hold, so a test can see that a held request has arrived.
  requests_.append(QString::fromStdString(request.method) + u' ' + table);
  if (request.method == "GET" && table == held_) {
    // Waiting gives up the mutex, so release() and requests() can run meanwhile. If the time limit
    // passes first, the request goes on and is answered.
    released_.wait_for(lock, std::chrono::milliseconds(test::timeBound(20'000)), [this] { return !holding_; });
  }
  if (failures_.contains(table)) {
    response.status = failures_.value(table);
    return;
  }
  // The source runs with the mutex held, so it must not call this server's locking methods.
  std::optional<QByteArray> body = source_ ? source_(table) : std::nullopt;
  if (!body) {
    response.status = 404;
    return;
  }
  // The first 0xff after the ten header bytes selects deflate's reserved block type 3, so
  // inflating fails there.
  if (table == corrupt_) {
    // A gzip header followed by bytes that are no deflate stream.
    body = body->left(10) + QByteArray(64, '\xff');
  }
  if (lastModified_) response.set_header("Last-Modified", lastModified_->toStdString());
  if (table == cut_ && request.method == "GET") {
    // Half the body, then the connection closes, its announced length unmet.
    const std::string half = body->left(body->size() / 2).toStdString();
    // The full size is announced, but returning false makes httplib give up the transfer. With a
    // 201-byte body, the first call sends 100 bytes and the next, at offset 100, returns false.
    response.set_content_provider(size_t(body->size()), "application/gzip",
                                  [half](size_t offset, size_t, httplib::DataSink& sink) {
                                    if (offset < half.size()) sink.write(half.data() + offset, half.size() - offset);
                                    return offset < half.size();
                                  });
    return;
  }
  response.set_content(body->toStdString(), "application/gzip");
}

}  // namespace pellworth::test
