#pragma once

#include "SmartCollections/FilterFieldID.h"
#include "SmartCollections/FilterOperator.h"
#include "SmartCollections/FilterValueType.h"

#include <QList>
#include <QString>

#include <optional>

namespace pellworth {

// One field of a filter domain: how a rule on it is offered and where it is evaluated.
struct FilterField {
  // Rules on a field with a handler are evaluated by that handler instead of a key path.
  enum class SpecialFieldHandler { retired };

  FilterFieldID id;
  QString displayName;
  FilterValueType valueType;
  QList<FilterOperator> operators;
  std::optional<QString> keyPath;    // collection domains
  std::optional<QString> sqlColumn;  // catalog domains
  bool isTheme = false;
  std::optional<SpecialFieldHandler> specialHandler;
  bool hiddenFromFieldPicker = false;
  // A value below 1 is one nothing gave (a year or piece count of a set the catalog lacks):
  // number rules treat it as an empty value.
  bool unknownBelowOne = false;
};

}  // namespace pellworth
