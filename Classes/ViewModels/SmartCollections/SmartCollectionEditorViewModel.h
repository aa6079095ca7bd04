#pragma once

#include "CancellationToken.h"
#include "Concurrency/BackgroundWork.h"
#include "ObjectStore/ObjectID.h"
#include "Services/Rebrickable/RebrickableCatalog.h"
#include "SmartCollections/FilterCondition.h"
#include "SmartCollections/FilterDomain.h"

#include <QDate>
#include <QObject>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <optional>

namespace pellworth {

class ManagedObjectContext;
class PersistenceController;
class SmartCollection;

// What the smart-collection editor composes: name, icon, domain, rules, display and sort, and a
// live count of what the rules match. The count runs 300 ms after the last change, off the main
// thread; a count that ends after a newer change is dropped. Main thread only.
class SmartCollectionEditorViewModel : public QObject {
  Q_OBJECT

 public:
  // Counts the items of `domain` that `rules` match. Runs on a worker thread; throws (a catalog
  // or store error) when the count cannot be made.
  using Counter =
      std::function<int(const FilterDomain& domain, const QList<FilterCondition>& rules, const CancellationToken&)>;

  static constexpr int kCountDelayMs = 300;
  static inline const QString kDefaultIcon = QStringLiteral("folder.badge.gearshape");

  // A new collection.
  explicit SmartCollectionEditorViewModel(Counter counter, QObject* parent = nullptr);
  // The stored collection `record` (of the view context).
  SmartCollectionEditorViewModel(const SmartCollection& record, Counter counter, QObject* parent = nullptr);

  // The count over the given store and the shared catalog: catalog domains in the catalog (0
  // without one), collection domains with a count request on a context of their own. A query
  // that fails throws.
  static Counter storeCounter(PersistenceController& persistence);

  const QString& name() const { return name_; }
  void setName(const QString& name);
  const QString& icon() const { return icon_; }
  void setIcon(const QString& icon);
  const FilterDomain* selectedDomain() const { return selectedDomain_; }
  const QList<FilterCondition>& conditions() const { return conditions_; }
  const QString& displayMode() const { return displayMode_; }
  void setDisplayMode(const QString& mode);
  const QString& sortColumn() const { return sortColumn_; }
  void setSortColumn(const QString& column);
  bool sortAscending() const { return sortAscending_; }
  void setSortAscending(bool ascending);
  // Absent while counting and after a count that failed.
  std::optional<int> liveMatchCount() const { return liveMatchCount_; }
  // The last count failed (its error is logged): the count line says so instead of a number.
  bool countFailed() const { return countFailed_; }
  bool showDomainSelector() const { return showDomainSelector_; }
  const std::optional<ObjectID>& editingObjectID() const { return editingObjectID_; }
  // Set when the stored rules could not be read: the user is told, and the stored text is kept
  // unless new rules are saved.
  const QString& loadWarning() const { return loadWarning_; }

  // The fields of the selected domain; empty without one.
  QList<FilterField> fields() const;

  void selectDomain(const FilterDomain& domain);
  void addCondition();
  void addInventoryFilter(const RebrickableCatalog::IdentifyPartFilter& filter);
  void removeCondition(qsizetype index);
  // Replaces the rule with the same id, in place (a rule row's edit); false when none has it.
  bool updateCondition(const FilterCondition& condition);
  bool supportsInventoryFilters() const;

  static FilterValue defaultValue(const FilterField& field, QDate today = QDate::currentDate());
  static FilterOperator defaultOperator(const FilterField& field);

  void scheduleCount();
  void cancelCount();
  bool isCountPending() const { return debounce_.isActive() || counting_.isPending(); }

  // The title made from the rules (the name field's placeholder); empty when the rules give none.
  QString automaticTitle() const;
  // The name a save stores: SmartCollectionName::cleaned; the automatic title when blank, else
  // the default name.
  QString resolvedName() const;
  // The same of any name with its rules and its domain's fields (an imported collection's).
  static QString resolvedName(const QString& name, const QList<FilterCondition>& conditions,
                              const QList<FilterField>& fields);
  // The localisation key of the count line for the selected domain.
  QString matchCountKey() const;

  struct SaveResult {
    std::optional<QUuid> id;         // the saved record's id; none when nothing was saved
    std::optional<QString> failure;  // the reason, when the store refused the save
  };
  // Writes the editor's content into the edited record, or a new one, and saves `context`. On
  // failure the record is put back as it was in `context`, so no later save writes it.
  SaveResult save(ManagedObjectContext& context);
  // save(), then the notification the main windows answer: "did edit" when editing, "did
  // create" for a new record, which the main window of `scene` (the frontmost when empty) shows.
  // A failure posts nothing and is returned.
  std::optional<QString> saveAndAnnounce(ManagedObjectContext& context, const QString& scene = {});

  static std::optional<QString> catalogPartName(const QString& partNumber);

 signals:
  void nameChanged();
  void iconChanged();
  void domainChanged();
  // Rules were added, removed or replaced as a whole.
  void conditionsReset();
  // One rule was edited in place.
  void conditionEdited();
  void displayChanged();
  void liveMatchCountChanged();
  void showDomainSelectorChanged();

 private:
  FilterCondition makeDefaultCondition() const;
  void setConditions(const QList<FilterCondition>& conditions);
  void setLiveMatchCount(std::optional<int> count);
  void setCountFailed(bool failed);
  void refreshCount();

  QString name_;
  QString icon_ = kDefaultIcon;
  const FilterDomain* selectedDomain_ = nullptr;
  QList<FilterCondition> conditions_;
  QString displayMode_ = QStringLiteral("list");
  QString sortColumn_ = QStringLiteral("name");
  bool sortAscending_ = true;
  std::optional<int> liveMatchCount_;
  bool countFailed_ = false;
  bool showDomainSelector_ = true;
  std::optional<ObjectID> editingObjectID_;
  QString loadWarning_;
  bool keepStoredRules_ = false;  // the stored rules are unreadable and no new ones were made

  Counter counter_;
  QTimer debounce_;
  RequestSlot counting_{this};
};

}  // namespace pellworth
