/*
 * Serves pictures to the code under test from a handler on the server's pool threads, while the
 * test's own thread scripts the answers and reads the counters. Both sides share one mutex and one
 * condition variable. The handler counts a request as open, copies its answer, waits out a hold
 * and only then replies. To prove overlap, a test calls hold(), starts its requests, checks
 * waitForOpen() and peak(), then calls release().
 */
#pragma once

#include "LoopbackServer.h"
#include "TimeBounds.h"

#include <QBuffer>
#include <QImage>

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>

namespace pellworth::test {

inline QByteArray encodedPicture(QSize size, QColor colour, const char* format = "PNG") {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

// A loopback image host: answers per path, counts hits per path and the requests that are
// being answered at the same moment. Unknown paths answer 404.
class ImageHost {
 public:
  struct Answer {
    int status = 200;
    QByteArray body;
    std::string contentType = "image/png";
  };

  // A held request keeps its pool thread, so at most 32 can be open together; waitForOpen(33)
  // would time out.
  ImageHost() : server_(32) {
    server_.server().Get(R"(/.*)", [this](const httplib::Request& request, httplib::Response& response) {
      Answer answer{404, "not found", "text/plain"};
      {
        std::unique_lock lock(mutex_);
        ++hits_[request.path];
        ++open_;
        peak_ = std::max(peak_, open_);
        changed_.notify_all();
        // Copied before the wait, so a serve() during a hold changes later requests but not those
        // already open.
        if (const auto found = answers_.find(request.path); found != answers_.end()) answer = found->second;
        // Waiting gives up the mutex, which lets further requests be counted while this one is
        // held.
        changed_.wait(lock, [this] { return !holding_; });
        --open_;
      }
      response.status = answer.status;
      response.set_content(answer.body.toStdString(), answer.contentType);
    });
  }

  void serve(const std::string& path, Answer answer) {
    std::lock_guard lock(mutex_);
    answers_[path] = std::move(answer);
  }
  void servePicture(const std::string& path, QSize size = {40, 30}, QColor colour = Qt::red) {
    serve(path, {200, encodedPicture(size, colour), "image/png"});
  }

  // While held, every request waits inside the server until release().
  void hold() {
    std::lock_guard lock(mutex_);
    holding_ = true;
  }
  void release() {
    std::lock_guard lock(mutex_);
    holding_ = false;
    changed_.notify_all();
  }
  // Dependable only during a hold: otherwise a request may open and finish before the waiter
  // wakes, and the count is missed.
  bool waitForOpen(int count, int timeoutMs = 5000) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeBound(timeoutMs)), [&] { return open_ >= count; });
  }

  int hits(const std::string& path) {
    std::lock_guard lock(mutex_);
    return hits_[path];
  }
  int totalHits() {
    std::lock_guard lock(mutex_);
    int total = 0;
    for (const auto& [path, count] : hits_) total += count;
    return total;
  }
  int open() {
    std::lock_guard lock(mutex_);
    return open_;
  }
  int peak() {
    std::lock_guard lock(mutex_);
    return peak_;
  }

  QString url(const std::string& path) const { return server_.baseUrl() + QString::fromStdString(path); }
  QString host() const { return QStringLiteral("127.0.0.1:%1").arg(server_.port()); }
  int port() const { return server_.port(); }
  QString baseUrl() const { return server_.baseUrl(); }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, Answer> answers_;
  std::map<std::string, int> hits_;
  int open_ = 0;
  int peak_ = 0;
  bool holding_ = false;
  LoopbackServer server_;  // last: stops before the state its handler uses goes away
};

}  // namespace pellworth::test
