#pragma once

#include <QWidget>

#include <optional>

class QLabel;

namespace pellworth {

// A centred icon, title and description, for a column with nothing to show.
class ContentUnavailableView : public QWidget {
  Q_OBJECT

 public:
  explicit ContentUnavailableView(QWidget* parent = nullptr);
  void setContent(const QString& iconName, const QString& title, const QString& description);
  // The given content; but when a catalog list's query could not run (`failure`, the catalog's
  // message), a word of that instead.
  void setContentOrFailure(const std::optional<QString>& failure, const QString& iconName, const QString& title,
                           const QString& description);
  // A collection list whose copies could not be read: a word of that, with the store's message.
  void setCollectionReadFailure(const QString& message);
  QString title() const;

 private:
  QLabel* icon_;
  QLabel* title_;
  QLabel* description_;
};

}  // namespace pellworth
