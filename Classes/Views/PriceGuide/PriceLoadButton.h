#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace pellworth {

class ActivitySpinner;

// The button that starts loading one price service's prices. While its caller says a load
// runs it is disabled and shows a spinner with the loading text; it keeps no state itself.
class PriceLoadButton : public QWidget {
  Q_OBJECT

 public:
  PriceLoadButton(const QString& providerDisplayName, bool isLoading, std::function<void()> load,
                  QWidget* parent = nullptr);

  void setLoading(bool loading);
  // While loading: how long the load waits for the service's request limit, which it then says.
  void setPacingWait(std::optional<qint64> milliseconds);
  bool isLoading() const { return loading_; }
  QPushButton* button() const { return button_; }

 private:
  const QString providerDisplayName_;
  std::function<void()> load_;
  QPushButton* button_ = nullptr;
  ActivitySpinner* spinner_ = nullptr;
  bool loading_ = false;
  std::optional<qint64> pacingWait_;
};

}  // namespace pellworth
