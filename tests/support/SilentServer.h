#pragma once

#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pellworth::test {

// A socket of `type` listening on a free port of 127.0.0.1; `port` receives the port.
inline int listenOnLoopback(int type, int backlog, int& port) {
  const int listener = ::socket(AF_INET, type, 0);
  int yes = 1;
  ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  ::listen(listener, backlog);
  socklen_t length = sizeof(address);
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  return listener;
}

// A port on 127.0.0.1 that takes connections and never answers: the kernel completes each
// handshake, nobody reads. Every request to it waits out its time-out, until close() resets the
// connections.
class SilentServer {
 public:
  SilentServer() { socket_ = listenOnLoopback(SOCK_STREAM, 128, port_); }
  ~SilentServer() { close(); }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;

  QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }
  void close() {
    if (socket_ >= 0) ::close(socket_);
    socket_ = -1;
  }

 private:
  int socket_ = -1;
  int port_ = 0;
};

}  // namespace pellworth::test
