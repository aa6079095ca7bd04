/*
 * Shows one chosen year, or "any", as a text-only button with a menu of years. The menu is
 * refilled each time it is about to show, and picking an item only emits the choice. The button's
 * text changes when the host answers with setYear.
 */
#include "Views/Identify/IdentifyYearMenu.h"

#include "Localization.h"
#include "PlatformAdjustments.h"
#include "Views/Identify/IdentifyStyle.h"
#include "Views/Identify/IdentifyViewStyle.h"

#include <QDate>
#include <QMenu>

namespace pellworth {

IdentifyYearMenu::IdentifyYearMenu(QWidget* parent) : QToolButton(parent) {
  setAutoRaise(true);
  setPopupMode(QToolButton::InstantPopup);
  setToolButtonStyle(Qt::ToolButtonTextOnly);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  auto* menu = new QMenu(this);
  // The years are counted when the menu opens, so a window left open over New Year offers the new one.
  connect(menu, &QMenu::aboutToShow, this, &IdentifyYearMenu::fillMenu);
  setMenu(menu);
  setYear(std::nullopt);
}

// Both ends are included: with 2024 as the current year the list runs from 2024 to 1949, 76
// entries. A clock set before the oldest year gives an empty list.
QList<int> IdentifyYearMenu::yearOptions() {
  QList<int> years;
  for (int year = QDate::currentDate().year(); year >= kOldestYear; --year) years.append(year);
  return years;
}

void IdentifyYearMenu::setYear(std::optional<int> year) {
  year_ = year;
  if (year) {
    setText(QString::number(*year));
    setFont(IdentifyViewStyle::monospacedCaptionFont());
    // An empty palette drops the secondary text colour that "any" had set, so a year is drawn in
    // the inherited colour.
    setPalette(QPalette());
  } else {
    setText(localized(QStringLiteral("identify.year.any")));
    setFont(textStyleFont(TextStyle::caption));
    QPalette secondary;
    secondary.setColor(QPalette::ButtonText, IdentifyStyle::secondaryText());
    setPalette(secondary);
  }
}

void IdentifyYearMenu::fillMenu() {
  QMenu* items = menu();
  // The menu object is kept between openings, so without clearing it the years would pile up.
  items->clear();
  items->addAction(localized(QStringLiteral("identify.year.any")), this, [this] { emit yearChosen(std::nullopt); });
  items->addSeparator();
  for (int year : yearOptions()) {
    items->addAction(QString::number(year), this, [this, year] { emit yearChosen(year); });
  }
}

}  // namespace pellworth
