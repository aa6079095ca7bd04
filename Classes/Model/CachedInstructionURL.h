#pragma once

#include "ObjectStore/ManagedObject.h"

#include <QDateTime>

namespace pellworth {

class CatalogSet;

// One building-instruction booklet of a catalog set, or (pdfURL "none") the mark that it has none.
class CachedInstructionURL : public ManagedObject {
 public:
  static QString entityName() { return QStringLiteral("CachedInstructionURL"); }

  PELLWORTH_ATTRIBUTE(std::optional<QString>, pdfURL, setPdfURL)
  PELLWORTH_ATTRIBUTE(std::optional<QString>, coverImageURL, setCoverImageURL)
  PELLWORTH_ATTRIBUTE(std::optional<QString>, descriptionText, setDescriptionText)
  PELLWORTH_ATTRIBUTE(std::optional<QDateTime>, lastFetchDate, setLastFetchDate)

  std::shared_ptr<CatalogSet> catalogSet() const;
  void setCatalogSet(const CatalogSet* value);
};

}  // namespace pellworth
