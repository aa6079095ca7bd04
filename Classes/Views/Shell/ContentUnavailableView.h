#pragma once

#include <QWidget>

class QLabel;

namespace pellworth {

// A centred icon, title and description, for a column with nothing to show.
class ContentUnavailableView : public QWidget {
  Q_OBJECT

 public:
  explicit ContentUnavailableView(QWidget* parent = nullptr);
  void setContent(const QString& iconName, const QString& title, const QString& description);
  QString title() const;

 private:
  QLabel* icon_;
  QLabel* title_;
  QLabel* description_;
};

}  // namespace pellworth
