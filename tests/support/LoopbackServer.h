#pragma once

#include <httplib.h>

#include <QString>
#include <QUrl>

#include <thread>

namespace pellworth::test {

// cpp-httplib is a compiled library, not built with ThreadSanitizer, and fills function-local
// statics the first time it parses a request (its set of request methods). The pool thread that
// filled them and every other pool thread that reads them later are ordered only by the guard check
// the compiler inlines there, which ThreadSanitizer cannot see, so the reads were reported as races
// with the fill. One request to a server with a single pool thread, joined when it stops, fills
// them before the first server of the process starts: the join orders the fill before every thread
// made after it.
void fillHttpLibraryStatics();

// An HTTP server on 127.0.0.1 at a free port, serving from its own thread for the
// lifetime of the object. Register handlers on server() before the first request.
class LoopbackServer {
 public:
  // `threads`: how many requests the server handles at once (0: cpp-httplib's default).
  explicit LoopbackServer(size_t threads = 0) {
    [[maybe_unused]] static const bool filled = (fillHttpLibraryStatics(), true);
    if (threads > 0) server_.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    // cpp-httplib's default SO_REUSEPORT lets the kernel hand one free port to servers of two
    // test processes running side by side, which then answer each other's requests.
    server_.set_socket_options([](auto socket) {
      int yes = 1;
      setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~LoopbackServer() {
    server_.stop();
    thread_.join();
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  httplib::Server& server() { return server_; }
  int port() const { return port_; }
  QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }
  QUrl url(const QString& path) const { return QUrl(baseUrl() + path); }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace pellworth::test
