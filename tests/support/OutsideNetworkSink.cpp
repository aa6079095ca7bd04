#include "OutsideNetworkSink.h"

#include "SilentServer.h"

#include <cerrno>
#include <thread>

namespace pellworth::test {

OutsideNetworkSink& OutsideNetworkSink::shared() {
  static OutsideNetworkSink* const sink = new OutsideNetworkSink;  // its thread serves until the process ends
  return *sink;
}

OutsideNetworkSink::OutsideNetworkSink() {
  socket_ = listenOnLoopback(SOCK_STREAM, 64, port_);
  std::thread([this] { serve(); }).detach();
}

std::string OutsideNetworkSink::proxyURL() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::vector<std::string> OutsideNetworkSink::takeRequests() {
  std::lock_guard lock(mutex_);
  return std::exchange(requests_, {});
}

// Reads each connection's first line and closes it unanswered.
void OutsideNetworkSink::serve() {
  for (;;) {
    const int connection = ::accept(socket_, nullptr, nullptr);
    if (connection < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;  // no listening socket: requests to the proxy are refused, which fails them as fast
    }
    timeval wait{2, 0};
    ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
    std::string line;
    char c = 0;
    while (line.size() < 512 && ::recv(connection, &c, 1, 0) == 1 && c != '\r' && c != '\n') line += c;
    ::close(connection);
    std::lock_guard lock(mutex_);
    requests_.push_back(line.empty() ? "(a connection that sent nothing)" : line);
  }
}

}  // namespace pellworth::test
