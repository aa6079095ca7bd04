#include "Views/SmartCollections/DomainSelectorView.h"

#include "AppSymbol.h"
#include "ButtonGridKeys.h"
#include "Localization.h"
#include "PlatformAdjustments.h"
#include "SmartCollections/FilterDomainRegistry.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace pellworth {

namespace {

constexpr int kColumns = 3;

QToolButton* domainTile(const FilterDomain& domain) {
  auto* tile = new QToolButton;
  tile->setObjectName(QStringLiteral("domainTile"));
  tile->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  tile->setIcon(iconImage(domain.icon()));
  tile->setIconSize(QSize(28, 28));
  tile->setText(domain.displayName());
  tile->setAccessibleName(domain.displayName());
  tile->setFont(textStyleFont(TextStyle::caption));
  tile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  tile->setMinimumHeight(28 + 2 * 14 + tile->fontMetrics().height() * 2);
  return tile;
}

// The style sheet takes the place of the style's focus frame: the tile with the keyboard focus
// wears the accent colour's ring as wide as the padding allows. It is set once on the page, not
// on each tile, so that it is read once.
QString tileStyleSheet() {
  return QStringLiteral(
             "QToolButton#domainTile { background: %1; border: 1px solid %2; "
             "border-radius: 8px; padding: 14px 4px; }"
             "QToolButton#domainTile:hover { border-color: %3; }"
             "QToolButton#domainTile:focus { border: 3px solid %3; padding: 12px 2px; }")
      .arg(platformControlBackground().name(), platformSeparator().name(), accentColor().name());
}

}  // namespace

DomainSelectorView::DomainSelectorView(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(32, 32, 32, 32);
  layout->setSpacing(20);

  auto* title = new QLabel(localized(QStringLiteral("smartCollection.domainSelector.title")));
  title->setFont(textStyleFont(TextStyle::title2, true));
  title->setAlignment(Qt::AlignCenter);
  layout->addWidget(title);
  auto* subtitle = new QLabel(localized(QStringLiteral("smartCollection.domainSelector.subtitle")));
  subtitle->setAlignment(Qt::AlignCenter);
  setSecondaryForeground(subtitle);
  layout->addWidget(subtitle);

  QList<QAbstractButton*> tiles;
  auto* groups = new QVBoxLayout;
  groups->setSpacing(16);
  for (const auto& section : FilterDomainRegistry::groupedDomains()) {
    auto* heading = new QLabel(DomainGroups::displayName(section.group));
    heading->setObjectName(QStringLiteral("domainGroupTitle"));
    setSecondaryForeground(heading);
    QFont headingFont = heading->font();
    headingFont.setWeight(QFont::Medium);
    heading->setFont(headingFont);
    auto* group = new QVBoxLayout;
    group->setSpacing(8);
    group->addWidget(heading);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);
    for (int column = 0; column < kColumns; ++column) grid->setColumnStretch(column, 1);
    for (qsizetype i = 0; i < section.domains.size(); ++i) {
      const FilterDomain* domain = section.domains[i];
      QToolButton* tile = domainTile(*domain);
      connect(tile, &QToolButton::clicked, this, [this, domain] { emit domainSelected(domain); });
      grid->addWidget(tile, int(i / kColumns), int(i % kColumns));
      tiles.append(tile);
    }
    group->addLayout(grid);
    groups->addLayout(group);
  }
  layout->addLayout(groups);
  new ButtonGridKeys(tiles);
  layout->addStretch(1);

  auto* cancel = new QPushButton(localized(QStringLiteral("smartCollection.editor.cancel")));
  // Return belongs to the editor's OK once a domain is chosen, never to this hidden button.
  cancel->setAutoDefault(false);
  connect(cancel, &QPushButton::clicked, this, &DomainSelectorView::cancelRequested);
  layout->addWidget(cancel, 0, Qt::AlignCenter);
  // Last, once every tile is in place: each is styled once, not again as it joins the page.
  setStyleSheet(tileStyleSheet());
}

}  // namespace pellworth
