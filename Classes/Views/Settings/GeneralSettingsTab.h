#pragma once

#include <QWidget>

class QComboBox;

namespace pellworth {

class UserDefaults;

// The general tab: the preferred currency, written to the user defaults at once.
class GeneralSettingsTab : public QWidget {
  Q_OBJECT

 public:
  explicit GeneralSettingsTab(UserDefaults& defaults, QWidget* parent = nullptr);

  // The ten offered codes, in a fixed order whatever the locale.
  static const QStringList& currencies();
  QComboBox* currencyPicker() const { return picker_; }

 private:
  UserDefaults& defaults_;
  QComboBox* picker_;
};

}  // namespace pellworth
