/*
 * Drives the smart collection editor's view model against a real SQLite store in a temporary
 * folder: starting values, domain choice, rule edits, saving and the delayed match count. The
 * fixture writes records through the view context, reads them back through fresh background
 * contexts so that checks see what was saved, and collects the smart collection notifications.
 * Most count tests inject a counter function, which lets them block it, make it throw or tally its
 * calls; the last ones run the real store counter.
 */
#include "Localization.h"
#include "Model/BrickSet.h"
#include "Model/CatalogSet.h"
#include "Model/PersistenceController.h"
#include "Model/SmartCollection.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "ObjectStore/ObjectStoreError.h"
#include "SQLite/SQLiteConnection.h"
#include "Services/Rebrickable/RebrickableCatalog.h"
#include "Services/Rebrickable/SmartCollectionFetchPredicate.h"
#include "LogCapture.h"
#include "SmartCollections/FilterDomainRegistry.h"
#include "TimeBounds.h"
#include "ViewModels/Sets/CollectionSetListModel.h"
#include "ViewModels/SmartCollections/SmartCollectionEditorViewModel.h"
#include "support/StoreReadFailure.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace pellworth {
namespace {

using VM = SmartCollectionEditorViewModel;
using Kind = FilterValueType::Kind;
using Op = FilterOperator;

// Sets just the parts the starting operator and value are tested on, so a case can offer any
// operator list, whatever the registry's own field has.
FilterField field(FilterFieldID id, FilterValueType type, QList<Op> operators) {
  FilterField f;
  f.id = id;
  f.valueType = std::move(type);
  f.operators = std::move(operators);
  return f;
}

// The registry's answer is dereferenced unchecked, so the id must be a registered one. Returning a
// reference lets tests compare domains by address.
const FilterDomain& domain(const char* id) { return *FilterDomainRegistry::domain(QString::fromLatin1(id)); }

// One captured notification; posted_ keeps them in order of arrival.
struct Posted {
  QString name;
  QVariantMap info;
};

// GoogleTest makes a new fixture object for each test, so each starts with an empty store file and
// no captured notifications.
class SmartCollectionEditorViewModelTest : public ::testing::Test {
 protected:
  SmartCollectionEditorViewModelTest() {
    // The notification centre outlives the fixture and the lambda holds `this`, so the destructor
    // has to disconnect it before posted_ goes.
    connection_ = QObject::connect(&NotificationCenter::defaultCenter(), &NotificationCenter::posted,
                                   [this](const QString& name, const QVariantMap& info) {
                                     // Other notifications are left out, so the size of posted_
                                     // counts smart collection announcements alone.
                                     if (name.startsWith(QLatin1String("Pellworth.smartCollection")))
                                       posted_.append({name, info});
                                   });
  }
  ~SmartCollectionEditorViewModelTest() override { QObject::disconnect(connection_); }

  // Writes a collection straight into the store, past the view model, so a test can set up states
  // such as a missing or unknown domain. Without a domainID the attribute is not touched at all.
  std::shared_ptr<SmartCollection> stored(const QString& name, const std::optional<QString>& domainID,
                                          const QList<FilterCondition>& rules = {}) {
    auto record = view_.insert<SmartCollection>();
    record->setId(QUuid::createUuid());
    record->setName(name);
    if (domainID) record->setDomain(*domainID);
    record->setConditions(rules);
    record->setSortOrder(qint16(view_.count(FetchRequest(SmartCollection::entityName())) - 1));
    // A fixed date in the past, so an edit that wrote the creation date anew would show.
    record->setDateCreated(QDateTime(QDate(2024, 1, 2), QTime(3, 4), Qt::UTC));
    // The opposite of what the view model's save writes, so the edit test can see that the save
    // set it.
    record->setMatchAll(false);
    view_.save();
    return record;
  }
  // What the store file holds, read by a context of its own.
  std::shared_ptr<SmartCollection> fromStore(const ObjectID& id) {
    auto context = persistence_.newBackgroundContext();
    // Kept until the fixture ends, so the object handed out does not outlive the context it was
    // read through.
    keep_.append(context);
    // Null when the store has no such object or it is of another class.
    return std::dynamic_pointer_cast<SmartCollection>(context->objectIfExists(id));
  }
  // A new context knows nothing of unsaved changes in view_, so this counts what was really saved.
  int storedCount() { return persistence_.newBackgroundContext()->count(FetchRequest(SmartCollection::entityName())); }
  // Every later write of smart collections fails, as on a full disk.
  void refuseWrites() {
    // A second, raw connection adds triggers to the same file. Triggers belong to the database
    // schema, so the store's own connection meets them too.
    sqlite3* raw = nullptr;
    // A failed ASSERT in a helper leaves just the helper; the calling test goes on with its
    // failure recorded.
    ASSERT_EQ(sqlite3_open(persistence_.container().storePath().toUtf8().constData(), &raw), SQLITE_OK);
    // A new collection is written by an INSERT and an edited one by an UPDATE, so both must be
    // refused.
    for (const char* event : {"UPDATE", "INSERT"}) {
      const QString sql = QStringLiteral(
                              "CREATE TRIGGER refuse_%1 BEFORE %1 ON \"SmartCollection\" BEGIN SELECT RAISE(ABORT, "
                              "'refused'); END")
                              .arg(QLatin1String(event));
      ASSERT_EQ(sqlite3_exec(raw, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
    sqlite3_close(raw);
  }

  // The order of these members matters: the store file lies in folder_ and view_ refers into
  // persistence_. Destruction runs backwards, so the folder is removed after the store is closed.
  QTemporaryDir folder_;
  PersistenceController persistence_{folder_.filePath(QStringLiteral("Pellworth.sqlite"))};
  ManagedObjectContext& view_ = persistence_.viewContext();
  QList<Posted> posted_;

 private:
  QMetaObject::Connection connection_;
  // Declared after persistence_, so these contexts are released before the store they read.
  QList<std::shared_ptr<ManagedObjectContext>> keep_;
};

TEST_F(SmartCollectionEditorViewModelTest, StartingOperatorAndValueFollowTheFieldsTypeAndOffer) {
  // Passed in so that the year default can be foretold: for March 2026 it is 2025, the year
  // before.
  const QDate today(2026, 3, 1);
  const auto options = QList{FilterPickerOption(QStringLiteral("new"), QStringLiteral("x")),
                             FilterPickerOption(QStringLiteral("used"), QStringLiteral("y"))};
  FilterValue::InventoryFilter inventory;
  inventory.minQuantity = 1;
  // Text and colour fields start on "contains" if it is offered, numbers and counts on "greater
  // than", even when another operator stands first. Theme and year start on "equals" though
  // "contains" or "greater than" is offered. The picker takes the first operator offered, here
  // "not equals", and an empty offer falls back to "equals".
  struct Case {
    FilterField field;
    Op op;
    // A picker starts on its first option's stored value, here "new" and not "x"; without options
    // it starts on an empty string.
    FilterValue value;
  } cases[] = {
      {field(FilterFieldID::name, FilterValueType::of(Kind::string), {Op::equals, Op::contains}), Op::contains,
       FilterValue::string({})},
      {field(FilterFieldID::name, FilterValueType::of(Kind::string), {Op::equals, Op::notEquals}), Op::equals,
       FilterValue::string({})},
      {field(FilterFieldID::color, FilterValueType::of(Kind::color), {Op::equals, Op::contains}), Op::contains,
       FilterValue::string({})},
      {field(FilterFieldID::theme, FilterValueType::of(Kind::theme), {Op::equals, Op::contains}), Op::equals,
       FilterValue::string({})},
      {field(FilterFieldID::pricePaid, FilterValueType::of(Kind::number), {Op::lessThan, Op::greaterThan}),
       Op::greaterThan, *FilterValue::number(0)},
      {field(FilterFieldID::pieceCount, FilterValueType::of(Kind::integer), {Op::equals, Op::greaterThan}),
       Op::greaterThan, FilterValue::integer(0)},
      {field(FilterFieldID::year, FilterValueType::of(Kind::integer), {Op::equals, Op::greaterThan}), Op::equals,
       FilterValue::integer(2025)},
      {field(FilterFieldID::isFavorite, FilterValueType::of(Kind::boolean), {Op::equals}), Op::equals,
       FilterValue::boolean(true)},
      {field(FilterFieldID::overallCondition, FilterValueType::enumPicker(options), {Op::notEquals, Op::equals}),
       Op::notEquals, FilterValue::string(QStringLiteral("new"))},
      {field(FilterFieldID::overallCondition, FilterValueType::enumPicker({}), {}), Op::equals,
       FilterValue::string({})},
      {field(FilterFieldID::containsPart, FilterValueType::of(Kind::inventoryFilter), {Op::equals}), Op::equals,
       FilterValue::inventoryFilter(inventory)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(FilterFieldIDs::rawValue(c.field.id).toStdString());
    EXPECT_EQ(VM::defaultOperator(c.field), c.op);
    EXPECT_EQ(VM::defaultValue(c.field, today), c.value);
  }
  // Without a date argument the present moment is used, so the result can be compared just within
  // a tolerance, here 5 seconds.
  const FilterValue date = VM::defaultValue(field(FilterFieldID::dateAdded, FilterValueType::of(Kind::date), {}));
  // Must hold before the next line dereferences the date.
  ASSERT_TRUE(date.asDate());
  EXPECT_LE(qAbs(date.asDate()->secsTo(QDateTime::currentDateTime())), 5);
}

TEST_F(SmartCollectionEditorViewModelTest, ChoosingADomainReplacesRulesAndIconAndHidesTheChooser) {
  VM model({});
  EXPECT_TRUE(model.showDomainSelector());
  EXPECT_EQ(model.icon(), QStringLiteral("folder.badge.gearshape"));
  EXPECT_EQ(model.liveMatchCount(), std::nullopt);

  // The set domains start without rules, the minifigure and part domains with one empty "contains"
  // rule. Note that the owned parts use partNumber and the catalog's parts partNum.
  const struct {
    const char* domain;
    std::optional<FilterFieldID> rule;
  } cases[] = {{"myCollection", {}}, {"myMinifigures", FilterFieldID::name},  {"myParts", FilterFieldID::partNumber},
               {"allSets", {}},      {"allMinifigures", FilterFieldID::name}, {"allParts", FilterFieldID::partNum}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.domain);
    // An icon and a rule are set before each choice, to show that both are replaced. On the third
    // round the model holds the minifigure rule and the added one, and must end with the single
    // part rule.
    model.setIcon(QStringLiteral("star"));
    model.addCondition();
    model.selectDomain(domain(c.domain));
    EXPECT_FALSE(model.showDomainSelector());
    EXPECT_EQ(model.icon(), domain(c.domain).icon());
    ASSERT_EQ(model.conditions().size(), c.rule ? 1 : 0);
    if (c.rule) {
      EXPECT_EQ(model.conditions()[0].fieldID, *c.rule);
      EXPECT_EQ(model.conditions()[0].op, Op::contains);
      EXPECT_EQ(model.conditions()[0].value, FilterValue::string({}));
    }
    // In this table the domains without a starting rule are the two set domains, the ones that
    // take part and minifigure picks.
    EXPECT_EQ(model.supportsInventoryFilters(), c.rule == std::nullopt);
  }
}

TEST_F(SmartCollectionEditorViewModelTest, RulesAreAddedPickedAndRemovedByPosition) {
  VM model({});
  // Before a domain is chosen an added rule is "name equals" with no value at all, unlike the
  // "contains" rule with an empty string that some domains start with.
  model.addCondition();
  ASSERT_EQ(model.conditions().size(), 1);
  EXPECT_EQ(model.conditions()[0].fieldID, FilterFieldID::name);
  EXPECT_EQ(model.conditions()[0].op, Op::equals);
  EXPECT_TRUE(model.conditions()[0].value.isNone());

  RebrickableCatalog::IdentifyPartFilter pick(
      {RebrickableCatalog::IdentifyPartFilter::KindCase::specific, QStringLiteral("3001")},
      QStringLiteral("Brick 2 x 4"), {ColorGroup::red, ColorGroup::blue});
  pick.maxQuantity = 4;
  model.addInventoryFilter(pick);
  model.addInventoryFilter(
      {{RebrickableCatalog::IdentifyPartFilter::KindCase::minifigSearchTerm, QStringLiteral("pilot")},
       QStringLiteral("pilot"),
       {}});
  ASSERT_EQ(model.conditions().size(), 3);
  const FilterCondition& part = model.conditions()[1];
  EXPECT_EQ(part.fieldID, FilterFieldID::containsPart);
  EXPECT_EQ(part.op, Op::equals);
  ASSERT_TRUE(part.value.asInventoryFilter());
  EXPECT_EQ(part.value.asInventoryFilter()->identifier, QStringLiteral("3001"));
  EXPECT_EQ(part.value.asInventoryFilter()->displayName, QStringLiteral("Brick 2 x 4"));
  // Given as red, blue and expected as blue, red: the names are stored in alphabetical order.
  EXPECT_EQ(part.value.asInventoryFilter()->colorGroupRawValues, (QStringList{"blue", "red"}));
  // The pick set no minimum, so the rule asks for at least one.
  EXPECT_EQ(part.value.asInventoryFilter()->minQuantity, 1);
  EXPECT_EQ(part.value.asInventoryFilter()->maxQuantity, 4);
  // A search term picked instead of one figure becomes a rule on the figure's name.
  EXPECT_EQ(model.conditions()[2].fieldID, FilterFieldID::containsMinifigName);

  // The rules added above left a count pending. It is cancelled so that the later checks show
  // whether a removal itself asks for one.
  model.cancelCount();
  // Three rules have the positions 0 to 2. A position on either side is ignored and asks for no
  // count.
  model.removeCondition(3);
  model.removeCondition(-1);
  EXPECT_EQ(model.conditions().size(), 3);
  EXPECT_FALSE(model.isCountPending());
  model.removeCondition(1);
  EXPECT_EQ(model.conditions().size(), 2);
  // The minifigure rule moved from position 2 to 1.
  EXPECT_EQ(model.conditions()[1].fieldID, FilterFieldID::containsMinifigName);
  EXPECT_TRUE(model.isCountPending());
}

TEST_F(SmartCollectionEditorViewModelTest, AStoredCollectionOpensOnItsDomainAndRules) {
  const auto rules = QList{FilterCondition::year(Op::greaterThan, 2015)};
  VM editing(*stored(QStringLiteral("Recent"), QStringLiteral("allSets"), rules), {});
  EXPECT_FALSE(editing.showDomainSelector());
  // Compared by address: the model points at the registry's own object.
  EXPECT_EQ(editing.selectedDomain(), &domain("allSets"));
  EXPECT_EQ(editing.conditions(), rules);
  EXPECT_EQ(editing.name(), QStringLiteral("Recent"));
  EXPECT_TRUE(editing.loadWarning().isEmpty());

  // A record without a domain opens as the owned sets.
  VM noDomain(*stored(QStringLiteral("Old"), std::nullopt), {});
  EXPECT_EQ(noDomain.selectedDomain(), &domain("myCollection"));

  // An unknown id is not replaced by a default: the editor has no domain, stays off the chooser,
  // and its save returns no id and leaves nothing pending in the context.
  VM unknown(*stored(QStringLiteral("Odd"), QStringLiteral("elsewhere")), {});
  EXPECT_EQ(unknown.selectedDomain(), nullptr);
  EXPECT_FALSE(unknown.showDomainSelector());
  EXPECT_EQ(unknown.save(view_).id, std::nullopt);
  EXPECT_FALSE(view_.hasChanges());
}

TEST_F(SmartCollectionEditorViewModelTest, NamesAreTrimmedOfSpacesAndTabsAndBlankNamesAreMadeUp) {
  VM model({});
  model.selectDomain(domain("allSets"));
  const QString defaultName = localized(QStringLiteral("smartCollection.defaultName"));
  // Without rules there is no title to make up, so a blank name falls through to the default name.
  EXPECT_EQ(model.automaticTitle(), QString());
  model.setName(QStringLiteral(" \t "));
  EXPECT_EQ(model.resolvedName(), defaultName);

  // Only spaces and tabs at the two ends go. A line break counts as part of the name, so "\nx"
  // stays whole and "Two\nlines " loses just its last space.
  const struct {
    const char* typed;
    const char* stored;
  } cases[] = {{"  Big sets\t", "Big sets"}, {"Two\nlines ", "Two\nlines"}, {"\nx", "\nx"}};
  for (const auto& c : cases) {
    model.setName(QString::fromUtf8(c.typed));
    EXPECT_EQ(model.resolvedName(), QString::fromUtf8(c.stored));
  }

  model.setName(QStringLiteral("   "));
  // The model has no rules yet, so there is nothing for this one to replace and the update reports
  // false.
  ASSERT_TRUE(model.updateCondition(FilterCondition::make(FilterFieldID::name, Op::equals, FilterValue::none())) ==
              false);
  model.addCondition();
  // The copy keeps the rule's id while field, operator and value all change, so the update can
  // still find the rule it replaces.
  FilterCondition rule = model.conditions()[0];
  rule.fieldID = FilterFieldID::year;
  rule.op = Op::greaterThan;
  rule.value = FilterValue::integer(2015);
  ASSERT_TRUE(model.updateCondition(rule));
  EXPECT_FALSE(model.automaticTitle().isEmpty());
  // A blank name now takes the title made from the rules, ahead of the default name.
  EXPECT_EQ(model.resolvedName(), model.automaticTitle());
}

TEST_F(SmartCollectionEditorViewModelTest, SavingANewCollectionInsertsItLastAndAnnouncesTheTypedName) {
  stored(QStringLiteral("One"), QStringLiteral("allSets"));
  stored(QStringLiteral("Two"), QStringLiteral("allSets"));
  VM model({});
  model.selectDomain(domain("myMinifigures"));
  model.setName(QStringLiteral("  Pilots "));
  model.setSortAscending(false);
  EXPECT_EQ(model.saveAndAnnounce(view_), std::nullopt);

  ASSERT_EQ(posted_.size(), 1);
  EXPECT_EQ(posted_[0].name, NotificationNames::kSmartCollectionDidCreate);
  // The announcement carries the name as typed, spaces included, while the record below holds it
  // trimmed.
  EXPECT_EQ(posted_[0].info.value(NotificationKeys::kName).toString(), QStringLiteral("  Pilots "));
  const QUuid id = posted_[0].info.value(NotificationKeys::kId).toUuid();
  // The view context finds the record by the announced id, and its object id then leads to the
  // saved copy.
  auto fetched = view_.fetch<SmartCollection>(
      FetchRequest(SmartCollection::entityName(), Predicate::fromFormat(QStringLiteral("id == %@"), {id})));
  ASSERT_EQ(fetched.size(), 1);
  const auto saved = fromStore(fetched[0]->objectID());
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->name(), QStringLiteral("Pilots"));
  EXPECT_EQ(saved->domain(), QStringLiteral("myMinifigures"));
  // Two collections were there before, so 3 is the number of collections with the new one
  // included.
  EXPECT_EQ(saved->sortOrder(), 3);
  EXPECT_TRUE(saved->matchAll());
  EXPECT_FALSE(saved->sortAscending());
  EXPECT_EQ(saved->conditions(), model.conditions());
  EXPECT_EQ(storedCount(), 3);

  // Not opened for an existing collection: a second save makes a second record.
  model.saveAndAnnounce(view_);
  EXPECT_EQ(storedCount(), 4);
}

TEST_F(SmartCollectionEditorViewModelTest, SavingAnEditKeepsIdentityAndAnnouncesTheEdit) {
  const auto record = stored(QStringLiteral("Recent"), QStringLiteral("allSets"));
  // Read as a separate object, because the save changes the record held by the view context.
  const auto before = fromStore(record->objectID());
  VM model(*record, {});
  model.addCondition();
  // With an empty name the model makes one up, and the record must get that one.
  model.setName(QString());
  EXPECT_EQ(model.saveAndAnnounce(view_), std::nullopt);

  ASSERT_EQ(posted_.size(), 1);
  EXPECT_EQ(posted_[0].name, NotificationNames::kSmartCollectionDidEdit);
  // An edit is announced without an id or name, unlike a creation.
  EXPECT_TRUE(posted_[0].info.isEmpty());
  const auto saved = fromStore(record->objectID());
  EXPECT_EQ(saved->id(), before->id());
  EXPECT_EQ(saved->dateCreated(), before->dateCreated());
  EXPECT_EQ(saved->sortOrder(), before->sortOrder());
  EXPECT_NE(saved->dateModified(), before->dateModified());
  // The record was stored with false, so this value comes from the save.
  EXPECT_TRUE(saved->matchAll());
  EXPECT_EQ(saved->name(), model.resolvedName());
  EXPECT_EQ(saved->conditions().size(), 1);
  EXPECT_EQ(storedCount(), 1);
}

TEST_F(SmartCollectionEditorViewModelTest, AnEditedCollectionDeletedMeanwhileIsSavedAsANewOne) {
  const auto record = stored(QStringLiteral("Gone"), QStringLiteral("allSets"));
  VM model(*record, {});
  // Deleted behind the open editor's back, after the model took its values from the record.
  view_.deleteObject(record.get());
  view_.save();
  const auto result = model.save(view_);
  ASSERT_TRUE(result.id);
  // The edit is not lost: it comes back under a new id. The test's own pointer keeps the deleted
  // record alive, so its old id can still be read.
  EXPECT_NE(result.id, record->id());
  EXPECT_EQ(storedCount(), 1);
}

TEST_F(SmartCollectionEditorViewModelTest, AFailedSaveAnnouncesNothingAndLeavesTheContextClean) {
  // Stored before the triggers exist, as they would refuse this record too.
  const auto record = stored(QStringLiteral("Kept"), QStringLiteral("allSets"));
  refuseWrites();

  // First the insert path, then with the stored record the update path; both must fail and report
  // a reason.
  VM created({});
  created.selectDomain(domain("allSets"));
  const auto failure = created.saveAndAnnounce(view_);
  ASSERT_TRUE(failure);
  EXPECT_FALSE(failure->isEmpty());

  VM edited(*record, {});
  edited.setName(QStringLiteral("Changed"));
  ASSERT_TRUE(edited.saveAndAnnounce(view_));

  EXPECT_TRUE(posted_.isEmpty());
  // Each failed save must take its changes back out of the shared context. Otherwise the new
  // record or the name "Changed" would stay there and go out with the next save of anything else.
  EXPECT_FALSE(view_.hasChanges());
  EXPECT_EQ(record->name(), QStringLiteral("Kept"));
  EXPECT_EQ(view_.count(FetchRequest(SmartCollection::entityName())), 1);
}

TEST_F(SmartCollectionEditorViewModelTest, UnreadableStoredRulesAreKeptUntilNewRulesAreSaved) {
  const auto record = stored(QStringLiteral("Damaged"), QStringLiteral("allSets"));
  // The text breaks off in the middle, so it cannot be parsed as JSON.
  const QString damaged = QStringLiteral("[{\"broken\":");
  record->setConditionsJSON(damaged);
  view_.save();

  VM renamed(*record, {});
  EXPECT_FALSE(renamed.loadWarning().isEmpty());
  EXPECT_TRUE(renamed.conditions().isEmpty());
  // The model shows an empty rule list here. Saving a mere rename must not write that empty list
  // over the text it could not read.
  renamed.setName(QStringLiteral("Renamed"));
  ASSERT_TRUE(renamed.save(view_).id);
  EXPECT_EQ(fromStore(record->objectID())->conditionsJSON(), damaged);

  VM rewritten(*record, {});
  // Once the user gives a rule of their own, the unreadable text is replaced by it.
  rewritten.addCondition();
  ASSERT_TRUE(rewritten.save(view_).id);
  EXPECT_FALSE(fromStore(record->objectID())->hasUnreadableConditions());
  EXPECT_EQ(fromStore(record->objectID())->conditions().size(), 1);
}

TEST_F(SmartCollectionEditorViewModelTest, ABurstOfChangesCostsOneCountAfterThePause) {
  // Atomic because the counter runs on another thread than the test.
  std::atomic<int> counts = 0;
  VM model([&](const FilterDomain&, const QList<FilterCondition>& rules, const CancellationToken&) {
    ++counts;
    return int(rules.size());
  });
  model.selectDomain(domain("allSets"));
  for (int i = 0; i < 4; ++i) {
    // Each added rule starts the pause afresh, so the 100 ms between changes must stay shorter
    // than that pause for a single count to result.
    QTest::qWait(100);
    model.addCondition();
  }
  // Made after the burst: the pause runs on the event loop, which does not run again before the
  // wait below.
  QSignalSpy changed(&model, &VM::liveMatchCountChanged);
  ASSERT_TRUE(changed.wait(test::timeBound(2000)));
  EXPECT_EQ(counts.load(), 1);
  // The one count saw the rules as they were after the last change, not after the first.
  EXPECT_EQ(model.liveMatchCount(), 4);
}

TEST_F(SmartCollectionEditorViewModelTest, ACountThatEndsAfterANewerChangeIsDropped) {
  std::mutex mutex;
  std::condition_variable released;
  bool release = false;
  std::atomic<int> started = 0;
  VM model([&](const FilterDomain&, const QList<FilterCondition>& rules, const CancellationToken&) {
    // Holds the first count back until the test releases it; a later one answers at once.
    if (++started == 1) {
      std::unique_lock lock(mutex);
      released.wait(lock, [&] { return release; });
      // No rule list in this test is that long, so a stale result would be recognised.
      return 100;
    }
    return int(rules.size());
  });
  model.selectDomain(domain("allSets"));
  // The first count must be running before the rules change. A change during the pause would just
  // start the pause again, and there would be no outdated count to drop.
  ASSERT_TRUE(test::waitFor([&] { return started.load() == 1; }, 2000));
  model.addCondition();
  {
    // The flag is set under the mutex the waiting counter holds while it checks it, so the wake-up
    // cannot slip in between check and wait.
    std::lock_guard lock(mutex);
    release = true;
  }
  released.notify_all();
  QSignalSpy changed(&model, &VM::liveMatchCountChanged);
  ASSERT_TRUE(changed.wait(test::timeBound(2000)));
  EXPECT_EQ(model.liveMatchCount(), 1);
  // Leaves a late result of the first count time to arrive, so that the repeated check would
  // notice it.
  QTest::qWait(50);
  EXPECT_EQ(model.liveMatchCount(), 1);
}

// A count that fails is said and logged, never shown as 0; the next count that runs is shown.
TEST_F(SmartCollectionEditorViewModelTest, ACountThatFailsIsAFailureNotZero) {
  std::atomic<bool> fail = true;
  VM model([&](const FilterDomain&, const QList<FilterCondition>& rules, const CancellationToken&) {
    // Thrown inside the counter, so the model has to carry the failure from there back to the
    // editor.
    if (fail) throw SQLiteConnection::SQLiteError(SQLiteConnection::SQLiteError::Kind::prepareFailed, "too deep");
    return int(rules.size());
  });
  // Starts before the domain is chosen, so the message of the first count is caught.
  test::LogCapture log;
  model.selectDomain(domain("allSets"));
  ASSERT_TRUE(test::waitFor([&] { return model.countFailed(); }, 2000));
  EXPECT_EQ(model.liveMatchCount(), std::nullopt);
  // Logged exactly once, with the error's own description after the colon.
  EXPECT_EQ(
      log.count("[SmartCollectionEditor] The matches could not be counted: Failed to prepare statement: too deep"), 1);

  fail = false;
  // Turning the flag off starts nothing by itself; a change to the rules asks for the next count,
  // which also clears the failure.
  model.addCondition();
  ASSERT_TRUE(test::waitFor([&] { return model.liveMatchCount().has_value(); }, 2000));
  EXPECT_FALSE(model.countFailed());
  EXPECT_EQ(model.liveMatchCount(), 1);
}

// A store count that fails throws to the editor, which says so, instead of counting 0.
TEST_F(SmartCollectionEditorViewModelTest, TheStoreCounterThrowsWhenTheStoreCannotBeRead) {
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(persistence_.container().storePath().toUtf8().constData(), &raw), SQLITE_OK);
  // Prepared through a raw connection that is closed again, so the counter meets the failure as it
  // reads the store by itself.
  test::failReads(raw, QStringLiteral("MinifigCollectionItem"));
  sqlite3_close(raw);
  // Called directly on the test's thread, so the exception can be caught without the model around
  // it.
  EXPECT_THROW(VM::storeCounter(persistence_)(domain("myMinifigures"), {}, {}), ObjectStoreError);
}

TEST_F(SmartCollectionEditorViewModelTest, TheStoreCounterCountsCollectionDomainsAndGivesZeroWithoutACatalog) {
  // The collection domains are counted from the store, so they need no catalog; the catalog domain
  // below then gives 0 and not an error.
  RebrickableCatalog::resetShared();
  for (const char* figure : {"fig-001", "fig-002"}) {
    auto item = view_.insertNewObject(QStringLiteral("MinifigCollectionItem"));
    item->setValue(QStringLiteral("figNum"), QString::fromLatin1(figure));
    item->setValue(QStringLiteral("name"), QStringLiteral("Pilot %1").arg(QLatin1String(figure)));
    item->setValue(QStringLiteral("dateAdded"), QDateTime::currentDateTimeUtc());
  }
  view_.save();
  const VM::Counter counter = VM::storeCounter(persistence_);
  // The names are "Pilot fig-001" and "Pilot fig-002", so "001" matches one of the two.
  const auto named = QList{FilterCondition::name(Op::contains, QStringLiteral("001"))};
  EXPECT_EQ(counter(domain("myMinifigures"), {}, {}), 2);
  EXPECT_EQ(counter(domain("myMinifigures"), named, {}), 1);
  EXPECT_EQ(counter(domain("allSets"), {}, {}), 0);
}

// The editor counted copies ("12 matching sets" over a list of 2 sets): it counts what the
// collection's list shows, a set once however many of its copies match, trashed copies not at all.
TEST_F(SmartCollectionEditorViewModelTest, TheStoreCounterCountsTheSetsTheListShows) {
  RebrickableCatalog::resetShared();
  // Makes one catalog set and `count` owned copies that point to it. Nothing is saved until all
  // sets are made.
  const auto copies = [&](const char* number, qint32 pieces, int count, bool trashed = false) {
    auto set = view_.insert<CatalogSet>();
    set->setSetNumber(QString::fromLatin1(number));
    set->setPieceCount(pieces);
    for (int i = 0; i < count; ++i) {
      auto copy = view_.insert<BrickSet>();
      copy->setId(QUuid::createUuid());
      copy->setCatalogSet(set.get());
      copy->setIsTrashed(trashed);
      copy->setDateAdded(QDateTime::currentDateTimeUtc());
    }
  };
  // Over 2000 pieces are three copies of the first set and one of the second, so 4 copies but 2
  // sets. The third is large enough but trashed, the fourth too small with 100 pieces.
  copies("75192-1", 7541, 3);
  copies("10294-1", 9090, 1);
  copies("10305-1", 4514, 2, true);
  copies("6000-1", 100, 4);
  view_.save();
  const auto big = QList{FilterCondition::pieceCount(Op::greaterThan, 2000)};
  // Reads the rows as the list itself does, so the counter is held to the list and not just to a
  // number written here.
  const CollectionSetListModel::Read listed = CollectionSetListModel::read(
      view_, FetchRequest(BrickSet::entityName(), smartCollectionFetchPredicate(QStringLiteral("myCollection"), big)),
      false);
  ASSERT_EQ(listed.rows.size(), 2);
  EXPECT_EQ(VM::storeCounter(persistence_)(domain("myCollection"), big, {}), 2);
  // Without a rule the set of 100 pieces comes in as well; the trashed one still stays out.
  EXPECT_EQ(VM::storeCounter(persistence_)(domain("myCollection"), {}, {}), 3);
}

}  // namespace
}  // namespace pellworth
