/*
 * Turns the content of one inventory row into a CopyRowLook, made of leading, line and trailing
 * pieces. Optional values that are missing add no piece, so the row closes up instead of leaving
 * gaps. The order of the appends is the order of the pieces in each list.
 */
#include "Views/Inventory/InventoryRow.h"

#include "CurrencyFormatter.h"
#include "Localization.h"
#include "PlatformAdjustments.h"
#include "Views/Inventory/Capsules.h"

namespace pellworth {

namespace {

// The colour is taken by value, so the caller's copy keeps its own alpha.
QColor withAlpha(QColor colour, qreal alpha) {
  colour.setAlphaF(alpha);
  return colour;
}

// The complete mark, the ratio capsule, or none without entries.
std::optional<CopyRowPiece> checklistPiece(const ChecklistProgress& progress) {
  // Checked before completeness, so a checklist without entries never gets the complete mark.
  if (progress.isEmpty()) return std::nullopt;
  if (progress.isComplete()) {
    return CopyRowPieces::completeMark(localized(QStringLiteral("detail.inventory.allPartsComplete")));
  }
  // Orange once at least one entry is done, red while none is: 3 of 10 gives orange, 0 of 10 red.
  const QColor colour = progress.completed > 0 ? systemOrange() : destructiveRed();
  QFont font = textStyleFont(TextStyle::caption2);
  font.setStyleHint(QFont::Monospace);
  // The counts are widened to 64 bits to match the %lld places in both format keys, completed
  // first and total second.
  const QVariantList counts{qint64(progress.completed), qint64(progress.total)};
  CopyRowPiece ratio =
      CopyRowPieces::capsule(localizedFormat(QStringLiteral("detail.inventory.partsRatio.%lld.%lld"), counts),
                             readableStatusColor(colour, 0.15), withAlpha(colour, 0.15), font, 5);
  ratio.help = localizedFormat(QStringLiteral("detail.inventory.partsProgress.%lld.%lld"), counts);
  return ratio;
}

}  // namespace

CopyRowLook inventoryRowLook(const InventoryRowContent& content) {
  CopyRowLook look;
  look.spacing = 12;
  if (content.condition) look.leading.append(CopyRowPieces::condition(*content.condition));

  const QFont caption = textStyleFont(TextStyle::caption);
  const QColor secondary = secondaryForeground();
  // The acquisition name opens the first line unconditionally, so a row has at least one line; a
  // date joins that line, while a source gets a second one.
  QList<CopyRowPiece> acquisition{CopyRowPieces::text(content.acquisitionName, textStyleFont(TextStyle::body))};
  if (!content.acquisitionDateText.isEmpty())
    acquisition.append(CopyRowPieces::text(content.acquisitionDateText, caption, secondary));
  look.lines.append(acquisition);
  if (!content.sourceText.isEmpty()) look.lines.append({CopyRowPieces::text(content.sourceText, caption, secondary)});

  if (content.pricePaid) {
    look.trailing.append(CopyRowPieces::text(CurrencyFormatter::format(content.pricePaid, content.priceCurrency),
                                             textStyleFont(TextStyle::body, true)));
  }
  if (!content.builtStatusName.isEmpty()) {
    look.trailing.append(
        CopyRowPieces::capsule(content.builtStatusName, primaryForeground(), quaternaryForeground(), caption, 6));
  }
  if (content.isDisposed) look.trailing.append(CopyRowPieces::disposed());
  // An empty result means a checklist without entries, and the row then ends with the pieces
  // before it.
  if (auto checklist = checklistPiece(content.checklist)) look.trailing.append(*checklist);
  return look;
}

}  // namespace pellworth
