/*
 * Finds stored enumeration texts that are not raw values and replaces those that can be read as a
 * case. Each attribute is described by its name, its accepted texts and a reader, which lets one
 * loop serve enumerations of different types. Both entities are rewritten in the caller's context
 * and saved together at the end.
 */
#include "Model/StoredCases.h"

#include "CollectionEnums.h"
#include "Model/BrickSet.h"
#include "Model/MinifigCollectionItem.h"
#include "ObjectStore/ManagedObjectContext.h"

#include <QStringList>

#include <optional>

namespace pellworth {

namespace {

// One attribute that stores the raw value of an enumeration.
struct StoredCaseAttribute {
  QString attribute;
  QStringList rawValues;
  // A plain function pointer is enough: the lambda that fills it captures nothing and has its
  // enumeration from the template.
  std::optional<QString> (*rawValueOf)(QStringView text);
};

template <StoredEnum E>
StoredCaseAttribute storedCase(const char* attribute) {
  QStringList values;
  for (E value : allCases<E>()) values.append(rawValue(value));
  return {QLatin1String(attribute), values, [](QStringView text) -> std::optional<QString> {
            const std::optional<E> value = readCase<E>(text);
            return value ? std::optional<QString>(rawValue(*value)) : std::nullopt;
          }};
}

QList<StoredCaseAttribute> ownedItemCases() {
  return {storedCase<AcquisitionType>("acquisitionType"), storedCase<OverallCondition>("overallCondition"),
          storedCase<DisposalType>("disposalType")};
}

QList<StoredCaseAttribute> copyCases() {
  return ownedItemCases() + QList<StoredCaseAttribute>{
                                storedCase<BoxCondition>("boxCondition"),
                                storedCase<InstructionsCondition>("instructionsCondition"),
                                storedCase<BuiltStatus>("builtStatus"),
                                storedCase<StickerStatus>("stickerStatus"),
                                storedCase<SetCompleteness>("completeness"),
                            };
}

void rewrite(ManagedObjectContext& context, const QString& entity, const QList<StoredCaseAttribute>& attributes) {
  for (const StoredCaseAttribute& stored : attributes) {
    // Each %K takes an attribute name and %@ the list of raw values, hence the attribute passed
    // twice.
    const Predicate other = Predicate::fromFormat(QStringLiteral("%K != nil AND NOT (%K IN %@)"),
                                                  {stored.attribute, stored.attribute, stored.rawValues});
    for (const ObjectPtr& object : context.fetch(FetchRequest(entity, other))) {
      // A text that names no case is fetched again at each opening, but it sets nothing and so
      // causes no save.
      if (const std::optional<QString> raw = stored.rawValueOf(object->value(stored.attribute).toString()))
        object->setValue(stored.attribute, *raw);
    }
  }
}

}  // namespace

void rewriteStoredCases(ManagedObjectContext& context) {
  try {
    rewrite(context, BrickSet::entityName(), copyCases());
    rewrite(context, MinifigCollectionItem::entityName(), ownedItemCases());
    if (context.hasChanges()) context.save();
  } catch (...) {
    // Drops the values already set in memory, so that a later save cannot write half a rewrite.
    // The rollback is not limited to them: pass a context without pending changes of its own.
    context.rollback();
    throw;
  }
}

}  // namespace pellworth
