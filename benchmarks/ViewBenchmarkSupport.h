#pragma once

#include "HttpTransport.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QList>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>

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

// Scrolls `view` through one page at a time, each page drawn before the next, and prints the
// longest page (the longest block), the median page (less moved by other work on a busy machine)
// and the whole time.
inline void scrollThrough(const char* label, QAbstractScrollArea* view, int rows) {
  QElapsedTimer total;
  total.start();
  QList<qint64> pages;
  QScrollBar* bar = view->verticalScrollBar();
  for (int value = 0; value <= bar->maximum(); value += std::max(1, bar->pageStep())) {
    QElapsedTimer page;
    page.start();
    bar->setValue(value);
    view->viewport()->repaint();
    QApplication::processEvents();
    pages.append(page.elapsed());
  }
  std::sort(pages.begin(), pages.end());
  std::printf("%-48s longest block %4lld ms, median page %3lld ms, through after %5lld ms, %5d rows\n", label,
              pages.isEmpty() ? 0 : pages.last(), pages.isEmpty() ? 0 : pages[pages.size() / 2], total.elapsed(), rows);
}

}  // namespace pellworth::benchmark
