/*
 * Makes the chip rows, the list-or-grid buttons and the dividers for a parts window, and keeps no
 * state of its own. The caller holds the list of entries behind each strip: the strip's callbacks
 * read it by reference at a click, and the show functions keep list, chips and marks in step. That
 * list must therefore outlive its strip and be changed through the show functions alone. Buttons
 * the caller needs later come back through reference parameters.
 */
#include "Views/Parts/PartsControls.h"

#include "AppSymbol.h"
#include "FilterChipStrip.h"
#include "Localization.h"
#include "PlatformAdjustments.h"
#include "Views/Parts/ChipScroller.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include <algorithm>

namespace pellworth::PartsControls {

namespace {

// The strip is also the context of both connections, so the callbacks end with it.
FilterChipStrip* strip(FilterChipStrip::Kind kind, std::function<void(int)> click, std::function<void(int)> longPress) {
  auto* chips = new FilterChipStrip(kind);
  QObject::connect(chips, &FilterChipStrip::chipClicked, chips, std::move(click));
  QObject::connect(chips, &FilterChipStrip::chipLongPressed, chips, std::move(longPress));
  return chips;
}

// Gives one mark for each entry on offer, in the same order; a selected key that is not on offer
// leaves no trace. Colours 1, 5 and 11 with 5 and 7 selected give false, true, false.
template <typename Offer, typename Key>
QList<bool> marks(const Offer& offer, const QSet<Key>& selected, Key (*key)(const typename Offer::value_type&)) {
  QList<bool> result;
  result.reserve(offer.size());
  for (const auto& entry : offer) result.append(selected.contains(key(entry)));
  return result;
}

int colorKey(const PartColorInfo& color) { return color.colorID; }
QString categoryKey(const QString& category) { return category; }

}  // namespace

QFrame* divider() {
  auto* line = new QFrame;
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Plain);
  line->setStyleSheet(QStringLiteral("color: palette(mid);"));
  return line;
}

QWidget* chipRow(const QString& titleKey, FilterChipStrip* strip, QToolButton*& clear) {
  // Any title but the colours one gets the wording for categories, so a third kind of row needs
  // its own case here.
  const QString clearKey = titleKey == QStringLiteral("detail.parts.colors")
                               ? QStringLiteral("detail.parts.clearColorFilter")
                               : QStringLiteral("detail.parts.clearCategoryFilter");
  clear = new QToolButton;
  clear->setAutoRaise(true);
  clear->setIcon(iconImage(QStringLiteral("xmark.circle.fill")));
  // Without an icon the button would be blank, so a character stands in.
  if (clear->icon().isNull()) clear->setText(QStringLiteral("✕"));
  clear->setToolTip(localized(clearKey));
  clear->setAccessibleName(localized(clearKey));

  auto* widget = new QWidget;
  auto* layout = new QHBoxLayout(widget);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  auto* title = new QLabel(localized(titleKey));
  title->setFont(textStyleFont(TextStyle::caption, true));
  title->setStyleSheet(QStringLiteral("color: %1;").arg(secondaryForeground().name(QColor::HexArgb)));
  // Both strips' titles take the width of the wider one, so that their chips start in one column.
  int titleWidth = 60;
  // The label itself serves as the ruler, with its final font already set, and gets its real text
  // back afterwards. Titles of 45 and 72 pixels make both rows 72 wide; 45 and 52 leave them at
  // the floor of 60.
  for (const char* key : {"detail.parts.colors", "detail.parts.category"}) {
    title->setText(localized(QString::fromLatin1(key)));
    titleWidth = std::max(titleWidth, title->minimumSizeHint().width());
  }
  title->setText(localized(titleKey));
  title->setFixedWidth(titleWidth);
  strip->setAccessibleName(localized(titleKey));
  auto* scroller = new ChipScroller(strip, 30);
  // The strip shows what it stands on, in a window or in a tab page alike.
  scroller->viewport()->setAutoFillBackground(false);
  layout->addWidget(title);
  layout->addWidget(scroller, 1);
  layout->addWidget(clear);
  return widget;
}

// The list is captured by reference and the callbacks by copy: the index is resolved at the click,
// against the entries shown then. A temporary list would leave the strip with a dangling
// reference.
FilterChipStrip* colorChipStrip(const QList<PartColorInfo>& shown, const std::function<void(int)>& toggle,
                                const std::function<void(int)>& selectOnly) {
  return strip(
      FilterChipStrip::Kind::color, [&shown, toggle](int at) { toggle(shown[at].colorID); },
      [&shown, selectOnly](int at) { selectOnly(shown[at].colorID); });
}

FilterChipStrip* categoryChipStrip(const QStringList& shown, const std::function<void(const QString&)>& toggle,
                                   const std::function<void(const QString&)>& selectOnly) {
  return strip(
      FilterChipStrip::Kind::category, [&shown, toggle](int at) { toggle(shown[at]); },
      [&shown, selectOnly](int at) { selectOnly(shown[at]); });
}

void showColorChips(FilterChipStrip* strip, QList<PartColorInfo>& shown, const QList<PartColorInfo>& colors,
                    const QSet<int>& selected) {
  // The chips are made anew only when the offer changed; a mere change of selection renews the
  // marks below.
  if (colors != shown) {
    shown = colors;
    QList<FilterChipStrip::Chip> chips;
    chips.reserve(colors.size());
    for (const PartColorInfo& color : colors) chips.append({color.name, color.hexCode, color.isTransparent});
    strip->setChips(chips);
  }
  strip->setSelected(marks(shown, selected, colorKey));
}

void showCategoryChips(FilterChipStrip* strip, QStringList& shown, const QStringList& categories,
                       const QSet<QString>& selected) {
  if (categories != shown) {
    shown = categories;
    QList<FilterChipStrip::Chip> chips;
    chips.reserve(categories.size());
    // A category has no colour, so its chip gets an empty code and no transparency.
    for (const QString& category : categories) chips.append({category, {}, false});
    strip->setChips(chips);
  }
  strip->setSelected(marks(shown, selected, categoryKey));
}

QWidget* formPicker(QButtonGroup*& buttons, QObject* owner) {
  auto* form = new QWidget;
  form->setFixedWidth(80);
  auto* layout = new QHBoxLayout(form);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  buttons = new QButtonGroup(owner);
  // Grid comes first and has the id 1, the list 0. Neither button is checked here; the caller does
  // that.
  const std::pair<const char*, bool> forms[] = {{"square.grid.2x2", true}, {"list.bullet", false}};
  for (const auto& [symbol, grid] : forms) {
    auto* button = new QToolButton;
    button->setIcon(iconImage(QString::fromLatin1(symbol)));
    if (button->icon().isNull()) button->setText(grid ? QStringLiteral("▦") : QStringLiteral("☰"));
    button->setCheckable(true);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    buttons->addButton(button, grid ? 1 : 0);
    layout->addWidget(button);
  }
  return form;
}

}  // namespace pellworth::PartsControls
