/*
 * Builds the titled box that groups a form's rows and paints its background; a form adds its rows
 * to body() below the header and may add controls to header() after the title.
 */
#include "Views/Identify/IdentifySection.h"

#include "Localization.h"
#include "PlatformAdjustments.h"
#include "Views/Identify/IdentifyStyle.h"
#include "Views/Identify/IdentifyViewStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace pellworth {

IdentifySection::IdentifySection(const QString& titleKey, int spacing, QWidget* parent) : QFrame(parent) {
  body_ = new QVBoxLayout(this);
  body_->setContentsMargins(10, 10, 10, 10);
  body_->setSpacing(spacing);
  header_ = new QHBoxLayout;
  header_->setContentsMargins(0, 0, 0, 0);
  title_ = new IdentifyTextLabel(localized(titleKey));
  title_->setFont(IdentifyViewStyle::headlineFont());
  header_->addWidget(title_);
  body_->addLayout(header_);
}

void IdentifySection::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The outline's default width of 1 is inset by half, so it stays inside the widget.
  IdentifyStyle::paintRoundedBox(painter, QRectF(rect()), 6, IdentifyStyle::sectionFill(), platformSeparator());
}

}  // namespace pellworth
