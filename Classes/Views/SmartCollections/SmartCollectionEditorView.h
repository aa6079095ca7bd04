#pragma once

#include "ObjectStore/ObjectID.h"
#include "Services/Rebrickable/RebrickableCatalog.h"

#include <QDialog>
#include <QStringList>

#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace pellworth {

class ConditionRowView;
class DomainSelectorView;
class ManagedObjectContext;
class SmartCollectionEditorViewModel;

// The sheet that creates or edits a smart collection: the domain chooser for a new one, then
// name and icon, rules with a live count, display and sort. OK saves; a failed save keeps the
// sheet open with the reason.
class SmartCollectionEditorView : public QDialog {
  Q_OBJECT

 public:
  // Takes `model` as its child.
  SmartCollectionEditorView(SmartCollectionEditorViewModel* model, ManagedObjectContext& context,
                            std::shared_ptr<RebrickableCatalog> catalog, QWidget* parent = nullptr);

  // The sheet for a new collection, or for the stored one `collection` names (null when it no
  // longer exists), over the shared store and catalog.
  static SmartCollectionEditorView* make(QWidget* parent, const std::optional<ObjectID>& collection);

  // The icon names the icon picker offers.
  static const QStringList& availableIcons();

  SmartCollectionEditorViewModel* model() const { return model_; }
  // Each page's parts are null until the page is first shown.
  DomainSelectorView* domainSelector() const { return domainSelector_; }
  QList<ConditionRowView*> rows() const;
  QLineEdit* nameField() const { return nameField_; }
  QLabel* countLabel() const { return countLabel_; }
  QLabel* domainLabel() const { return domainLabel_; }
  QLabel* errorLabel() const { return errorLabel_; }
  QPushButton* okButton() const { return okButton_; }
  QToolButton* iconButton() const { return iconButton_; }
  QPushButton* addPartButton() const { return addPartButton_; }
  QPushButton* addMinifigButton() const { return addMinifigButton_; }

  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  DomainSelectorView* makeDomainSelector();
  QWidget* makeEditor();
  QWidget* makeNameRow();
  QWidget* makeDisplayRow();
  QWidget* makeFooter();
  QWidget* makeIconGrid();
  void showPage();
  void rebuildRows();
  void updatePlaceholder();
  void updateCount();
  void updateIcon();
  void save();
  void presentPicker(QDialog* picker);

  SmartCollectionEditorViewModel* model_;
  ManagedObjectContext& context_;
  std::shared_ptr<RebrickableCatalog> catalog_;
  QStackedWidget* pages_ = nullptr;
  DomainSelectorView* domainSelector_ = nullptr;
  QWidget* editor_ = nullptr;
  QLineEdit* nameField_ = nullptr;
  QToolButton* iconButton_ = nullptr;
  QLabel* domainLabel_ = nullptr;
  QLabel* warningLabel_ = nullptr;
  QVBoxLayout* rowsLayout_ = nullptr;
  QPushButton* addPartButton_ = nullptr;
  QPushButton* addMinifigButton_ = nullptr;
  QComboBox* displayPicker_ = nullptr;
  QComboBox* sortPicker_ = nullptr;
  QToolButton* sortDirection_ = nullptr;
  QLabel* countLabel_ = nullptr;
  QLabel* errorLabel_ = nullptr;
  QPushButton* okButton_ = nullptr;
};

}  // namespace pellworth
