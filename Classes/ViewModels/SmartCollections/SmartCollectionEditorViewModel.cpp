/*
 * Holds one smart collection while it is edited, counts its matches and saves it. Picking a domain
 * and adding or removing a rule go through setConditions and then scheduleCount, which restarts a
 * pause timer; the timeout runs refreshCount, which hands copies of the rules to the counter and
 * puts the answer in the live count. save writes the state to the edited record, or to a new one,
 * and undoes it when the store fails; saveAndAnnounce adds the notification. The domain is held by
 * pointer and may be null.
 */
#include "ViewModels/SmartCollections/SmartCollectionEditorViewModel.h"

#include "AppLogger.h"
#include "ColorGroup.h"
#include "Localization.h"
#include "Model/BrickSet.h"
#include "Model/PersistenceController.h"
#include "Model/SmartCollection.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "ObjectStore/ObjectStoreError.h"
#include "Services/Rebrickable/SmartCollectionFetchPredicate.h"
#include "SmartCollections/FilterDomainRegistry.h"
#include "SmartCollections/SmartCollectionName.h"
#include "SmartCollections/SmartCollectionTitleGenerator.h"
#include "ViewModels/Shell/ChangeTracking.h"
#include "ViewModels/Shell/ShellStore.h"

#include <QSet>

#include <algorithm>
#include <limits>

namespace pellworth {

namespace {

// Also decides, through supportsInventoryFilters, which domains take part and minifigure rules, so
// an id added here changes both.
bool startsWithoutRules(const FilterDomain& domain) {
  return domain.id() == QLatin1String("myCollection") || domain.id() == QLatin1String("allSets");
}

FilterFieldID inventoryField(RebrickableCatalog::IdentifyPartFilter::KindCase kind) {
  using Kind = RebrickableCatalog::IdentifyPartFilter::KindCase;
  switch (kind) {
    case Kind::specific: return FilterFieldID::containsPart;
    case Kind::searchTerm: return FilterFieldID::containsPartName;
    case Kind::specificMinifig: return FilterFieldID::containsMinifig;
    case Kind::minifigSearchTerm: return FilterFieldID::containsMinifigName;
  }
  return FilterFieldID::containsPart;
}

// What the collection's list shows: the set list shows a set once however many of its copies
// match (copies without a catalog set each on their own row), the other lists every match.
int countInStore(const FilterDomain& domain, const QList<FilterCondition>& rules, ManagedObjectContext& context) {
  const FetchRequest request(domain.dataSource().entityName, smartCollectionFetchPredicate(domain.id(), rules));
  if (request.entityName != BrickSet::entityName()) return context.count(request);
  QSet<qint64> sets;
  int withoutSet = 0;
  // A negative value stands for a copy without a catalog set. Copies of sets 7, 7 and 9 and one
  // without a set count as 2 + 1 = 3.
  context.fetchIntegers(request, {QStringLiteral("catalogSet")}, [&](qint64, const qint64* values) {
    if (values[0] < 0)
      ++withoutSet;
    else
      sets.insert(values[0]);
  });
  return int(sets.size()) + withoutSet;
}

}  // namespace

SmartCollectionEditorViewModel::SmartCollectionEditorViewModel(Counter counter, QObject* parent)
    : QObject(parent), counter_(std::move(counter)) {
  debounce_.setSingleShot(true);
  debounce_.setInterval(kCountDelayMs);
  // A coarse timer may fire up to 5 % early; the pause is a full 300 ms.
  debounce_.setTimerType(Qt::PreciseTimer);
  connect(&debounce_, &QTimer::timeout, this, &SmartCollectionEditorViewModel::refreshCount);
}

SmartCollectionEditorViewModel::SmartCollectionEditorViewModel(const SmartCollection& record, Counter counter,
                                                               QObject* parent)
    : SmartCollectionEditorViewModel(std::move(counter), parent) {
  // The fields are set directly, not through the setters: nothing can be connected during
  // construction to hear a signal. No count is started here either.
  editingObjectID_ = record.objectID();
  name_ = record.name().value_or(QString());
  icon_ = record.iconName();
  selectedDomain_ = FilterDomainRegistry::domain(record.domain().value_or(QStringLiteral("myCollection")));
  showDomainSelector_ = false;
  conditions_ = record.conditions();
  if (record.hasUnreadableConditions()) {
    // The rules read from the record may be incomplete, so save leaves the stored ones alone until
    // the rules are changed here; saving a new name must not wipe them.
    keepStoredRules_ = true;
    loadWarning_ = localized(QStringLiteral("smartCollection.editor.unreadableRules"));
  }
  displayMode_ = record.displayMode().value_or(QStringLiteral("list"));
  sortColumn_ = record.sortColumn().value_or(QStringLiteral("name"));
  sortAscending_ = record.sortAscending();
}

SmartCollectionEditorViewModel::Counter SmartCollectionEditorViewModel::storeCounter(
    PersistenceController& persistence) {
  // The lambda holds a reference, so the persistence controller must outlive the counters made
  // here. Each call opens a background context of its own rather than share the one given to save.
  return
      [&persistence](const FilterDomain& domain, const QList<FilterCondition>& rules, const CancellationToken&) -> int {
        const std::shared_ptr<ManagedObjectContext> context = persistence.newBackgroundContext();
        if (domain.dataSource().kind == FilterDataSource::Kind::coreData) return countInStore(domain, rules, *context);
        const std::shared_ptr<RebrickableCatalog> catalog = RebrickableCatalog::shared();
        if (!catalog) return 0;
        return catalog->smartCollectionCount(domain, rules, ShellStore::ownedSetNumbers(*context),
                                             ShellStore::wishlistedSetNumbers(*context));
      };
}

void SmartCollectionEditorViewModel::setName(const QString& name) {
  if (assignIfChanged(name_, name)) emit nameChanged();
}

void SmartCollectionEditorViewModel::setIcon(const QString& icon) {
  if (assignIfChanged(icon_, icon)) emit iconChanged();
}

void SmartCollectionEditorViewModel::setDisplayMode(const QString& mode) {
  if (assignIfChanged(displayMode_, mode)) emit displayChanged();
}

void SmartCollectionEditorViewModel::setSortColumn(const QString& column) {
  if (assignIfChanged(sortColumn_, column)) emit displayChanged();
}

void SmartCollectionEditorViewModel::setSortAscending(bool ascending) {
  if (assignIfChanged(sortAscending_, ascending)) emit displayChanged();
}

void SmartCollectionEditorViewModel::setConditions(const QList<FilterCondition>& conditions) {
  // Cleared even when the new list equals the held one: whoever sets the rules takes them over,
  // and the next save writes them.
  keepStoredRules_ = false;
  if (assignIfChanged(conditions_, conditions)) emit conditionsReset();
}

void SmartCollectionEditorViewModel::setLiveMatchCount(std::optional<int> count) {
  if (assignIfChanged(liveMatchCount_, count)) emit liveMatchCountChanged();
}

void SmartCollectionEditorViewModel::setCountFailed(bool failed) {
  if (assignIfChanged(countFailed_, failed)) emit liveMatchCountChanged();
}

QList<FilterField> SmartCollectionEditorViewModel::fields() const {
  return selectedDomain_ ? selectedDomain_->fields() : QList<FilterField>();
}

void SmartCollectionEditorViewModel::selectDomain(const FilterDomain& domain) {
  // Set first, as makeDefaultCondition reads the fields through it. The pointer is kept, so the
  // domain must outlive the editor. Listeners of domainChanged still see the former domain's
  // rules, which are replaced further down.
  selectedDomain_ = &domain;
  emit domainChanged();
  setIcon(domain.icon());
  setConditions(startsWithoutRules(domain) ? QList<FilterCondition>() : QList{makeDefaultCondition()});
  if (assignIfChanged(showDomainSelector_, false)) emit showDomainSelectorChanged();
  scheduleCount();
}

void SmartCollectionEditorViewModel::addCondition() {
  setConditions(conditions_ + QList{makeDefaultCondition()});
  scheduleCount();
}

void SmartCollectionEditorViewModel::addInventoryFilter(const RebrickableCatalog::IdentifyPartFilter& filter) {
  FilterValue::InventoryFilter value;
  value.identifier = filter.kind.text;
  value.displayName = filter.partName;
  for (ColorGroup group : filter.colorGroups) value.colorGroupRawValues.append(rawValue(group));
  // Equality of rules decides whether a change is signalled, so the same colors must give the same
  // list whatever order they came in.
  std::sort(value.colorGroupRawValues.begin(), value.colorGroupRawValues.end());
  value.minQuantity = filter.minQuantity;
  if (filter.maxQuantity) value.maxQuantity = *filter.maxQuantity;
  setConditions(conditions_ + QList{FilterCondition::make(inventoryField(filter.kind.kind), FilterOperator::equals,
                                                          FilterValue::inventoryFilter(value))});
  scheduleCount();
}

void SmartCollectionEditorViewModel::removeCondition(qsizetype index) {
  if (index < 0 || index >= conditions_.size()) return;
  // Worked on as a copy: setConditions compares against conditions_, and a rule removed there in
  // place would look like no change and send no signal.
  QList<FilterCondition> remaining = conditions_;
  remaining.removeAt(index);
  setConditions(remaining);
  scheduleCount();
}

// Replaces the rule with the same id in its place. Sends conditionEdited rather than
// conditionsReset, so a listener can tell an edit inside one rule from a replaced list. True also
// when the rule is unchanged, false when no rule has the id; the count is left to the caller.
bool SmartCollectionEditorViewModel::updateCondition(const FilterCondition& condition) {
  const auto found = std::find_if(conditions_.begin(), conditions_.end(),
                                  [&](const FilterCondition& rule) { return rule.id == condition.id; });
  if (found == conditions_.end()) return false;
  keepStoredRules_ = false;
  if (*found == condition) return true;
  *found = condition;
  emit conditionEdited();
  return true;
}

bool SmartCollectionEditorViewModel::supportsInventoryFilters() const {
  return selectedDomain_ && startsWithoutRules(*selectedDomain_);
}

FilterValue SmartCollectionEditorViewModel::defaultValue(const FilterField& field, QDate today) {
  switch (field.valueType.kind) {
    case FilterValueType::Kind::enumPicker:
      return FilterValue::string(field.valueType.options.isEmpty() ? QString()
                                                                   : field.valueType.options.first().value());
    case FilterValueType::Kind::boolean: return FilterValue::boolean(true);
    case FilterValueType::Kind::string:
    case FilterValueType::Kind::theme:
    case FilterValueType::Kind::color: return FilterValue::string(QString());
    case FilterValueType::Kind::date:
      return FilterValue::date(QDateTime::currentDateTime()).value_or(FilterValue::none());
    case FilterValueType::Kind::number: return *FilterValue::number(0);
    case FilterValueType::Kind::integer:
      // For a year field, a day in 2024 gives 2023; other integers start at 0.
      return FilterValue::integer(field.id == FilterFieldID::year ? today.year() - 1 : 0);
    case FilterValueType::Kind::inventoryFilter: {
      FilterValue::InventoryFilter empty;
      empty.minQuantity = 1;
      return FilterValue::inventoryFilter(empty);
    }
  }
  return FilterValue::none();
}

// Takes the preferred operator when the field offers it, else the field's first. An integer field
// offering equals and then greaterThan starts on greaterThan, while a year field with the same
// list has no preference and starts on equals.
FilterOperator SmartCollectionEditorViewModel::defaultOperator(const FilterField& field) {
  std::optional<FilterOperator> preferred;
  switch (field.valueType.kind) {
    case FilterValueType::Kind::string:
    case FilterValueType::Kind::color: preferred = FilterOperator::contains; break;
    case FilterValueType::Kind::number: preferred = FilterOperator::greaterThan; break;
    case FilterValueType::Kind::integer:
      if (field.id != FilterFieldID::year) preferred = FilterOperator::greaterThan;
      break;
    default: break;
  }
  if (preferred && field.operators.contains(*preferred)) return *preferred;
  return field.operators.isEmpty() ? FilterOperator::equals : field.operators.first();
}

// Starts on the first field the picker shows. Without a domain, or with every field hidden, the
// result is a name rule without a value, so callers get a condition in any case.
FilterCondition SmartCollectionEditorViewModel::makeDefaultCondition() const {
  for (const FilterField& field : fields()) {
    if (!field.hiddenFromFieldPicker)
      return FilterCondition::make(field.id, defaultOperator(field), defaultValue(field));
  }
  return FilterCondition::make(FilterFieldID::name, FilterOperator::equals, FilterValue::none());
}

void SmartCollectionEditorViewModel::scheduleCount() {
  // A count already running belongs to rules that are no longer current.
  counting_.supersede();
  // Starting a running timer begins its pause anew: changes at 0 and 200 ms give one count, at 500
  // ms.
  debounce_.start();
}

// Stopping the timer holds back a count yet to begin, superseding drops one already running; a
// full cancel takes both.
void SmartCollectionEditorViewModel::cancelCount() {
  debounce_.stop();
  counting_.supersede();
}

void SmartCollectionEditorViewModel::refreshCount() {
  if (!selectedDomain_) {
    setLiveMatchCount(std::nullopt);
    return;
  }
  const FilterDomain* domain = selectedDomain_;  // registry domains live for the process
  // The work gets copies of the counter and rules and does not touch this object, so later edits
  // cannot change the rules under a running count. A missing counter answers 0.
  counting_.run(
      [counter = counter_, domain, rules = conditions_](const CancellationToken& token) -> std::optional<int> {
        if (!counter) return 0;
        try {
          return counter(*domain, rules, token);
        } catch (const std::exception& error) {
          // A count that failed is no count: 0 would say that nothing matches.
          qCCritical(AppLogger::general()).noquote()
              << QStringLiteral("[SmartCollectionEditor] The matches could not be counted: %1")
                     .arg(QString::fromUtf8(error.what()));
          return std::nullopt;
        }
      },
      [this](std::optional<int> count) {
        // Both setters send the same signal. When a count fails after one of 12, the first signal
        // comes with the flag set and 12 still in place, the second with no count.
        setCountFailed(!count);
        setLiveMatchCount(count);
      });
}

std::optional<QString> SmartCollectionEditorViewModel::catalogPartName(const QString& partNumber) {
  const std::shared_ptr<RebrickableCatalog> catalog = RebrickableCatalog::shared();
  if (!catalog) return std::nullopt;
  const auto part = catalog->part(partNumber);
  if (!part) return std::nullopt;
  return part->name;
}

QString SmartCollectionEditorViewModel::automaticTitle() const {
  return SmartCollectionTitleGenerator::title(conditions_, fields(), &catalogPartName);
}

QString SmartCollectionEditorViewModel::resolvedName() const { return resolvedName(name_, conditions_, fields()); }

QString SmartCollectionEditorViewModel::resolvedName(const QString& name, const QList<FilterCondition>& conditions,
                                                     const QList<FilterField>& fields) {
  // A name that cleans to nothing counts as not typed. The generated title passes the same
  // cleaning, and the localized default name steps in when that leaves nothing as well.
  const QString typed = SmartCollectionName::cleaned(name);
  if (!typed.isEmpty()) return typed;
  const QString title =
      SmartCollectionName::cleaned(SmartCollectionTitleGenerator::title(conditions, fields, &catalogPartName));
  return title.isEmpty() ? localized(QStringLiteral("smartCollection.defaultName")) : title;
}

QString SmartCollectionEditorViewModel::matchCountKey() const {
  const QString id = selectedDomain_ ? selectedDomain_->id() : QString();
  // Tested before parts, so an id holding both words gets the minifigure text. The comparison is
  // case-sensitive, hence the two spellings; a word in all capitals would match neither.
  if (id.contains(QLatin1String("Minifig")) || id.contains(QLatin1String("minifig")))
    return QStringLiteral("smartCollection.editor.matchCount.minifigures %lld");
  if (id.contains(QLatin1String("Part")) || id.contains(QLatin1String("part")))
    return QStringLiteral("smartCollection.editor.matchCount.parts %lld");
  return QStringLiteral("smartCollection.editor.matchCount %lld");
}

SmartCollectionEditorViewModel::SaveResult SmartCollectionEditorViewModel::save(ManagedObjectContext& context) {
  // Without a domain nothing is written, and the result holds neither an id nor a failure.
  if (!selectedDomain_) return {};
  // Stored, such a rule would fail every count and list of the collection.
  if (const FilterCondition* rule = FilterCondition::firstTooLong(conditions_)) {
    const QString field = FilterDomainRegistry::fieldName(selectedDomain_->id(), rule->fieldID);
    return {std::nullopt, localizedFormat(QStringLiteral("smartCollection.editor.valueTooLong %@ %lld"),
                                          {field, qint64(FilterValue::kMaxTextLength)})};
  }
  std::shared_ptr<SmartCollection> record;
  bool inserted = false;
  try {
    if (editingObjectID_)
      record = std::dynamic_pointer_cast<SmartCollection>(context.objectIfExists(*editingObjectID_));
    // Also taken when the edited record no longer exists: the edit is then saved as a new
    // collection, with its own id and its own place in the order.
    if (!record) {
      record = context.insert<SmartCollection>();
      inserted = true;
      record->setId(QUuid::createUuid());
      record->setDateCreated(QDateTime::currentDateTimeUtc());
      // A count that fails fails the save: read as 0 it would put the new collection first.
      const int count = context.count(FetchRequest(SmartCollection::entityName()));
      // The order is a 16-bit number, so a count of 40000 is capped at 32767; cast as it stands it
      // would turn into -25536 and sort ahead of the rest.
      record->setSortOrder(qint16(std::min(count, int(std::numeric_limits<qint16>::max()))));
    }
    record->setName(resolvedName());
    record->setIcon(icon_);
    record->setDomain(selectedDomain_->id());
    record->setMatchAll(true);
    if (!keepStoredRules_) record->setConditions(conditions_);
    record->setDisplayMode(displayMode_);
    record->setSortColumn(sortColumn_);
    record->setSortAscending(sortAscending_);
    record->setDateModified(QDateTime::currentDateTimeUtc());
    context.save();
    return {record->id(), std::nullopt};
  } catch (const ObjectStoreError& error) {
    qCCritical(AppLogger::persistence()) << "Failed to save smart collection:" << error.what();
    // Nothing of the failed edit may ride along with a later, unrelated save of the context.
    if (record && inserted) {
      // The inserted flag turns true after insert has returned, so a throw from the lookup or the
      // insert leaves record null and neither branch runs.
      context.deleteObject(record.get());
    } else if (record) {
      context.refresh(record.get(), false);
    }
    return {std::nullopt, QString::fromUtf8(error.what())};
  }
}

std::optional<QString> SmartCollectionEditorViewModel::saveAndAnnounce(ManagedObjectContext& context,
                                                                       const QString& scene) {
  const QString announcedName = SmartCollectionName::cleaned(name_).isEmpty() ? resolvedName() : name_;
  const bool editing = editingObjectID_.has_value();
  const SaveResult result = save(context);
  // A failed save posts nothing; its message goes back to the caller.
  if (result.failure) return result.failure;
  if (editing) {
    NotificationCenter::defaultCenter().post(NotificationNames::kSmartCollectionDidEdit);
  } else if (result.id) {
    QVariantMap info{{NotificationKeys::kId, *result.id}, {NotificationKeys::kName, announcedName}};
    if (!scene.isEmpty()) info.insert(NotificationKeys::kScene, scene);
    NotificationCenter::defaultCenter().post(NotificationNames::kSmartCollectionDidCreate, info);
  }
  return std::nullopt;
}

}  // namespace pellworth
