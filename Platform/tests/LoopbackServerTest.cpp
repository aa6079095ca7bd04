// The tests' loopback servers answer requests on several pool threads at once. Under
// ThreadSanitizer this is the first server of its process when ctest runs it: without the library's
// statics filled first, its pool threads' reads of them were reported as races.

#include "ImageHost.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>

namespace pellworth {
namespace {

TEST(LoopbackServer, AnswersRequestsOnSeveralThreadsAtOnce) {
  test::ImageHost host;
  host.servePicture("/a.png");
  host.hold();
  std::array<int, 4> statuses{};
  std::array<std::thread, 4> clients;
  for (size_t i = 0; i < clients.size(); ++i) {
    clients[i] = std::thread([&host, &status = statuses[i]] {
      const auto answer = httplib::Client("127.0.0.1", host.port()).Get("/a.png");
      status = answer ? answer->status : -1;
    });
  }
  EXPECT_TRUE(host.waitForOpen(4));
  host.release();
  for (std::thread& client : clients) client.join();
  EXPECT_EQ(statuses, (std::array<int, 4>{200, 200, 200, 200}));
}

}  // namespace
}  // namespace pellworth
