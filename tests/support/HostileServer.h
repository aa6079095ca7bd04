#pragma once

#include "SilentServer.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <list>
#include <thread>
#include <vector>

namespace pellworth::test {

// A loopback HTTP server on 127.0.0.1 that answers every request badly, in one of the ways a real
// network does. One thread serves every connection, so any number of them can hang at once.
class HostileServer {
 public:
  enum class Behaviour {
    silence,       // takes the request and never answers
    trickle,       // answers 200 at once, then its body one byte every `dripInterval`, without end
    wrongLength,   // announces a longer body than it sends, then says nothing more
    redirectLoop,  // answers every request with a redirect to itself
    closeMidBody,  // announces a body, sends part of it and closes the connection
  };
  static constexpr Behaviour kEveryBehaviour[] = {Behaviour::silence, Behaviour::trickle, Behaviour::wrongLength,
                                                  Behaviour::redirectLoop, Behaviour::closeMidBody};

  static const char* name(Behaviour behaviour) {
    switch (behaviour) {
      case Behaviour::silence: return "Silence";
      case Behaviour::trickle: return "OneByteAtATime";
      case Behaviour::wrongLength: return "WrongLength";
      case Behaviour::redirectLoop: return "RedirectLoop";
      case Behaviour::closeMidBody: return "CloseMidBody";
    }
    return "";
  }

  explicit HostileServer(Behaviour behaviour, std::chrono::milliseconds dripInterval = std::chrono::milliseconds(50))
      : behaviour_(behaviour), dripInterval_(dripInterval) {
    listener_ = listenOnLoopback(SOCK_STREAM | SOCK_NONBLOCK, 512, port_);
    thread_ = std::thread([this] { serve(); });
  }
  ~HostileServer() {
    stopping_ = true;
    thread_.join();
    for (Connection& connection : connections_) ::close(connection.socket);
    ::close(listener_);
  }
  HostileServer(const HostileServer&) = delete;
  HostileServer& operator=(const HostileServer&) = delete;

  QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }
  // Requests read so far (each redirect hop counts).
  int requests() const { return requests_; }

 private:
  using Clock = std::chrono::steady_clock;

  struct Connection {
    int socket = -1;
    QByteArray received;
    QByteArray pending;  // what is still to be written
    QByteArray dripped;  // then what is written one byte at a time
    bool closeAfterPending = false;
    Clock::time_point nextDrip;
    bool closed = false;
  };

  QByteArray answerFor(const QByteArray& request) const {
    const QByteArray path = request.split(' ').value(1, "/");
    switch (behaviour_) {
      case Behaviour::silence: return {};
      case Behaviour::trickle: return {};  // see read()
      case Behaviour::wrongLength:
        return "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 5000\r\n\r\n" + QByteArray(100, 'x');
      case Behaviour::redirectLoop:
        return "HTTP/1.1 302 Found\r\nLocation: " + path + "\r\nContent-Length: 0\r\n\r\n";
      case Behaviour::closeMidBody:
        return "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 5000\r\n\r\n" + QByteArray(100, 'x');
    }
    return {};
  }

  void accept() {
    for (;;) {
      const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK);
      if (socket < 0) return;
      connections_.push_back({socket, {}, {}, {}, false, {}, false});
    }
  }

  void read(Connection& connection) {
    char buffer[4096];
    for (;;) {
      const ssize_t got = ::recv(connection.socket, buffer, sizeof(buffer), 0);
      if (got == 0) {
        connection.closed = true;
        return;
      }
      if (got < 0) {
        connection.closed = errno != EAGAIN && errno != EWOULDBLOCK;
        break;
      }
      connection.received.append(buffer, got);
    }
    // Every complete request (bodies are not expected) gets its answer.
    for (qsizetype end; (end = connection.received.indexOf("\r\n\r\n")) >= 0;) {
      const QByteArray request = connection.received.left(end);
      connection.received.remove(0, end + 4);
      ++requests_;
      if (behaviour_ == Behaviour::trickle) {
        connection.pending += "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 1000000\r\n\r\n";
        connection.dripped = QByteArray(1000000, 'x');
      } else {
        connection.pending += answerFor(request);
      }
      connection.closeAfterPending = behaviour_ == Behaviour::closeMidBody;
      connection.nextDrip = Clock::now();
    }
  }

  void write(Connection& connection) {
    if (connection.pending.isEmpty()) {
      if (connection.dripped.isEmpty() || Clock::now() < connection.nextDrip) return;
      if (::send(connection.socket, connection.dripped.constData(), 1, MSG_NOSIGNAL) == 1)
        connection.dripped.remove(0, 1);
      connection.nextDrip = Clock::now() + dripInterval_;
      return;
    }
    const ssize_t sent =
        ::send(connection.socket, connection.pending.constData(), size_t(connection.pending.size()), MSG_NOSIGNAL);
    if (sent > 0) connection.pending.remove(0, sent);
    if (connection.pending.isEmpty() && connection.closeAfterPending) connection.closed = true;
  }

  void serve() {
    while (!stopping_) {
      std::vector<pollfd> polled{{listener_, POLLIN, 0}};
      for (const Connection& connection : connections_) {
        const bool wantsWrite = !connection.pending.isEmpty();
        polled.push_back({connection.socket, short(POLLIN | (wantsWrite ? POLLOUT : 0)), 0});
      }
      const int waitMs = int(std::min<std::chrono::milliseconds>(dripInterval_, std::chrono::milliseconds(20)).count());
      ::poll(polled.data(), polled.size(), waitMs);
      accept();
      for (Connection& connection : connections_) {
        read(connection);
        if (!connection.closed) write(connection);
      }
      connections_.remove_if([](const Connection& connection) {
        if (connection.closed) ::close(connection.socket);
        return connection.closed;
      });
    }
  }

  const Behaviour behaviour_;
  const std::chrono::milliseconds dripInterval_;
  int listener_ = -1;
  int port_ = 0;
  std::list<Connection> connections_;  // the serving thread's only
  std::atomic<int> requests_{0};
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace pellworth::test
