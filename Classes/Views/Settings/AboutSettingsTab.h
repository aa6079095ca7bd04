#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace pellworth {

class SoftwareUpdater;

// The about tab: the application's icon, name, version and rights notice, a check for a newer
// version, and the support mail link.
class AboutSettingsTab : public QWidget {
  Q_OBJECT

 public:
  static inline const QString kSupportAddress = QStringLiteral("support@tolvan.app");

  explicit AboutSettingsTab(SoftwareUpdater* updater, QWidget* parent = nullptr);

  // "<short version> (<build>)", with 1.0 and 1 for missing parts.
  static QString versionString(const QString& shortVersion, const QString& build);
  static QString versionString();

  QLabel* versionLabel() const { return versionLabel_; }
  QLabel* rightsLabel() const { return rightsLabel_; }
  QPushButton* checkButton() const { return checkButton_; }

 private:
  QLabel* versionLabel_;
  QLabel* rightsLabel_;
  QPushButton* checkButton_;
};

}  // namespace pellworth
