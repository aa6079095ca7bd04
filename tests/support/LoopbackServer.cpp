#include "LoopbackServer.h"

namespace pellworth::test {

void fillHttpLibraryStatics() {
  httplib::Server server;
  server.new_task_queue = [] { return new httplib::ThreadPool(1); };
  server.Get("/", [](const httplib::Request&, httplib::Response& response) { response.status = 204; });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread thread([&server] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::yield();
  httplib::Client("127.0.0.1", port).Get("/");
  server.stop();
  thread.join();  // the listening thread joins the pool's thread before it ends
}

}  // namespace pellworth::test
