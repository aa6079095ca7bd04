#pragma once

#include "ViewModels/Settings/APIKeysSettingsViewModel.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;

class QToolButton;
class QVBoxLayout;

namespace pellworth {

class PricingProviderRegistry;

// The API keys tab: the stored credentials with edit and remove, the add menu of the services
// switched on, and the daily price refresh switch. Editors open as sheets over the tab; one at
// a time.
class APIKeysSettingsTab : public QWidget {
  Q_OBJECT

 public:
  // Makes the editor sheet for a target (tests replace it); by default the BrickLink editor for
  // "bricklink" and the generic one for every other service.
  using SheetFactory = std::function<QDialog*(const APIKeysSettingsViewModel::SheetTarget&, QWidget* parent)>;

  APIKeysSettingsTab(CredentialStore& store, PricingProviderRegistry& registry, UserDefaults& defaults,
                     QWidget* parent = nullptr);

  APIKeysSettingsViewModel* model() const { return model_; }
  QToolButton* addMenuButton() const { return addButton_; }
  QCheckBox* autoRefreshSwitch() const { return autoRefresh_; }
  QWidget* rowsWidget() const { return rowsWidget_; }
  QLabel* readFailureLabel() const { return readFailure_; }
  QDialog* sheet() const { return sheet_; }
  void setSheetFactory(SheetFactory factory) { sheetFactory_ = std::move(factory); }

  void openSheet(const APIKeysSettingsViewModel::SheetTarget& target);
  // Asks for confirmation, then removes the record.
  void confirmRemoval(const CredentialStore::CredentialPtr& record);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void showRows();
  void showAddMenu();
  QWidget* makeRow(const APIKeysSettingsViewModel::Row& row);

  APIKeysSettingsViewModel* model_;
  CredentialStore& store_;
  PricingProviderRegistry& registry_;
  SheetFactory sheetFactory_;
  QWidget* rowsWidget_ = nullptr;
  QVBoxLayout* rowsLayout_ = nullptr;
  QLabel* readFailure_ = nullptr;
  QToolButton* addButton_ = nullptr;
  QCheckBox* autoRefresh_ = nullptr;
  QPointer<QDialog> sheet_;
};

}  // namespace pellworth
