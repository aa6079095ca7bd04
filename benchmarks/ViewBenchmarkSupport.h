#pragma once

#include "BenchmarkSupport.h"
#include "HttpTransport.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QScrollBar>
#include <QSet>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace pellworth::benchmark {

// A transport without network, so the image cache of a view benchmark fetches nothing.
class OfflineTransport final : public HttpTransport {
 public:
  HttpResult send(const HttpRequest&, const CancellationToken&) override { return failed(); }
  HttpResult download(const HttpRequest&, const QString&, Progress, const CancellationToken&) override {
    return failed();
  }

 private:
  static HttpResult failed() {
    HttpResult result;
    result.failure = HttpFailure::connection;
    return result;
  }
};

// Whether a widget has been painted since it was first watched.
class PaintSeen : public QObject {
 public:
  void watch(QWidget* widget) {
    if (watched_) watched_->removeEventFilter(this);
    watched_ = widget;
    seen_ = false;
    widget->installEventFilter(this);
  }
  bool watches(const QWidget* widget) const { return watched_ == widget; }
  bool seen() const { return seen_; }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) seen_ = true;
    return false;
  }

 private:
  QPointer<QWidget> watched_;
  bool seen_ = false;
};

// Which widgets were painted since `restart()`, seen through the application's events: a widget
// made and painted within one turn of the event loop counts too, though nothing could watch it
// before it was made.
class PaintsSeen : public QObject {
 public:
  PaintsSeen() { QCoreApplication::instance()->installEventFilter(this); }
  // From now on, counting only the paints made while `counts` holds (every paint without it).
  void restart(std::function<bool()> counts = {}) {
    painted_.clear();
    counts_ = std::move(counts);
  }
  bool seen(const QWidget* widget) const { return painted_.contains(widget); }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Paint && (!counts_ || counts_())) painted_.insert(object);
    return false;
  }

 private:
  QSet<const QObject*> painted_;
  std::function<bool()> counts_;
};

// Scrolls `view` one page at a time (through all of it, or `maxPages`), each page drawn before the
// next; prints the longest page (the longest block) with the main thread's processor time in it,
// the median page (less moved by other work on a busy machine) and the whole time, adds the row to
// the table, and returns the longest page.
inline qint64 scrollThrough(const char* label, QAbstractScrollArea* view, int rows, int maxPages = -1) {
  QElapsedTimer total;
  total.start();
  QList<double> pages;
  Block longest;
  QScrollBar* bar = view->verticalScrollBar();
  for (int value = 0; value <= bar->maximum() && (maxPages < 0 || pages.size() < maxPages);
       value += std::max(1, bar->pageStep())) {
    QElapsedTimer page;
    page.start();
    const double busy = threadProcessorMs();
    bar->setValue(value);
    view->viewport()->repaint();
    QApplication::processEvents();
    pages.append(milliseconds(page));
    if (pages.last() > longest.ms) longest = {pages.last(), threadProcessorMs() - busy};
  }
  std::sort(pages.begin(), pages.end());
  std::printf("%-56s longest block %4.0f ms (busy %5.1f ms), median page %3.0f ms, through after %5lld ms, %5d rows\n",
              label, longest.ms, longest.busyMs, pages.isEmpty() ? 0 : pages[pages.size() / 2], total.elapsed(), rows);
  tableRow(QString::fromUtf8(label), double(total.elapsed()), longest);
  return qint64(longest.ms);
}

}  // namespace pellworth::benchmark
