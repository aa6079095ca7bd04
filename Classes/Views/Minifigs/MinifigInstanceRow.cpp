/*
 * Turns one minifigure copy into the pieces its list row draws, adding a piece to the leading,
 * line or trailing part only for a fact the copy has, so a copy with nothing else recorded still
 * gives one line, its source name.
 */
#include "Views/Minifigs/MinifigInstanceRow.h"

#include "CurrencyFormatter.h"
#include "DisplayFormatters.h"
#include "Localization.h"
#include "Model/MinifigCollectionItem.h"
#include "PlatformAdjustments.h"

namespace pellworth {

CopyRowLook minifigInstanceRowLook(const MinifigCollectionItem& instance) {
  CopyRowLook look;
  if (instance.isFavorite()) {
    CopyRowPiece star = CopyRowPieces::text(QStringLiteral("\u2605"), textStyleFont(TextStyle::caption),
                                            readableStatusColor(QColor(0xF2, 0xB7, 0x05)));
    star.help = localized(QStringLiteral("detail.favorite"));
    look.leading.append(star);
  }

  const QFont body = textStyleFont(TextStyle::body);
  look.lines.append({CopyRowPieces::text(instance.sourceDisplayName(), body)});
  // Body size: a caption this small cannot keep its contrast on the selection.
  if (instance.acquisitionDate()) {
    look.lines.append(
        {CopyRowPieces::text(formatOptionalDate(instance.acquisitionDate()), body, secondaryForeground())});
  }

  if (instance.pricePaid()) {
    look.trailing.append(CopyRowPieces::text(CurrencyFormatter::format(instance.pricePaid(), instance.priceCurrency()),
                                             textStyleFont(TextStyle::caption, true)));
  }
  // The condition is held as text. Text that readCase cannot match to an OverallCondition gives no
  // badge, just like a missing condition, so the row still appears with its other pieces.
  const std::optional<QString> condition = instance.overallCondition();
  if (const auto known = condition ? readCase<OverallCondition>(*condition) : std::nullopt)
    look.trailing.append(CopyRowPieces::condition(*known));
  if (instance.isDisposed()) look.trailing.append(CopyRowPieces::disposed());
  return look;
}

}  // namespace pellworth
