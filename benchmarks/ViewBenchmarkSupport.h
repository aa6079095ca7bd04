#pragma once

#include "BenchmarkSupport.h"
#include "HttpTransport.h"
#include "PaintsSeen.h"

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

// Scrolls `view` one page at a time (through all of it, or `maxPages`), each page drawn before the
// next; prints the longest page (the longest block) with the main thread's processor time in it,
// the median page (less moved by other work on a busy machine) and the whole time, adds the row to
// the table, and returns the longest page.
inline double scrollThrough(const char* label, QAbstractScrollArea* view, int rows, int maxPages = -1) {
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
  std::printf("%-56s longest block %6.1f ms (busy %5.1f ms), median page %3.0f ms, through after %5lld ms, %5d rows\n",
              label, longest.ms, longest.busyMs, pages.isEmpty() ? 0 : pages[pages.size() / 2], total.elapsed(), rows);
  tableRow(QString::fromUtf8(label), double(total.elapsed()), longest);
  return longest.ms;
}

}  // namespace pellworth::benchmark
