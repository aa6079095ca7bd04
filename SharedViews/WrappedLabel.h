#pragma once

#include <QFont>
#include <QHash>
#include <QLabel>
#include <QString>

namespace pellworth {

// A word-wrapped label whose layouts ask for its height at the same few widths many times in
// each pass: it keeps the heights it measured for its text, font and style, instead of laying
// its text out again for every answer.
class WrappedLabel : public QLabel {
 public:
  explicit WrappedLabel(const QString& text = QString(), QWidget* parent = nullptr);

  int heightForWidth(int width) const override;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  mutable QString measuredText_;
  mutable QFont measuredFont_;
  mutable QHash<int, int> heights_;
};

}  // namespace pellworth
