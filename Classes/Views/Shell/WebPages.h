#pragma once

#include <QUrl>

#include <functional>

class QWidget;

namespace pellworth {

// Hands web addresses to the desktop's browser. Tests replace the browser to answer without one.
struct WebPages {
  // Whether a browser took the address.
  using Browser = std::function<bool(const QUrl& url)>;
  static Browser& browser();

  // Opens `url` (http or https only); when no browser takes it, an alert over `parent` says so and
  // shows the address to copy.
  static void open(QWidget* parent, const QUrl& url);
};

}  // namespace pellworth
