/*
 * Builds the about tab as one centred column: icon, title, version, rights, update button and
 * support link. The texts come from the localisation and from values set on the application
 * object, which must be there before the tab is made, as they are read once in the constructor.
 */
#include "Views/Settings/AboutSettingsTab.h"

#include "Localization.h"
#include "PlatformAdjustments.h"
#include "SoftwareUpdate/SoftwareUpdater.h"
#include "Views/Shell/TolvanIconView.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

namespace pellworth {

namespace {
// The application's "bundle" values: properties of the application object, text or nothing.
QString applicationText(const char* name) {
  // An unset property gives an invalid value, and so does a missing application object; both end
  // as an empty text, as does a value of another type.
  const QVariant value = QCoreApplication::instance() ? QCoreApplication::instance()->property(name) : QVariant();
  return value.typeId() == QMetaType::QString ? value.toString() : QString();
}
}  // namespace

QString AboutSettingsTab::versionString(const QString& shortVersion, const QString& build) {
  // Empty parts fall back one by one: nothing set gives "1.0 (1)", and an empty version with build
  // "42" gives "1.0 (42)". Both go into one arg call, so a "%" in the first is not taken for a
  // place marker.
  return QStringLiteral("%1 (%2)").arg(shortVersion.isEmpty() ? QStringLiteral("1.0") : shortVersion,
                                       build.isEmpty() ? QStringLiteral("1") : build);
}

QString AboutSettingsTab::versionString() {
  return versionString(QCoreApplication::applicationVersion(), applicationText("buildNumber"));
}

AboutSettingsTab::AboutSettingsTab(SoftwareUpdater* updater, QWidget* parent)
    : QWidget(parent), versionLabel_(new QLabel), rightsLabel_(new QLabel), checkButton_(new QPushButton) {
  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(20);
  layout->addStretch(1);
  auto* icon = new QLabel;
  // The pixmap is made for the screen's pixel ratio, while the label stays 64 by 64 in logical
  // units.
  icon->setPixmap(tolvanIconPixmap(64, devicePixelRatioF()));
  icon->setFixedSize(64, 64);
  layout->addWidget(icon, 0, Qt::AlignHCenter);
  auto* title = new QLabel(localized(QStringLiteral("app.title")));
  title->setFont(textStyleFont(TextStyle::title2, true));
  layout->addWidget(title, 0, Qt::AlignHCenter);
  versionLabel_->setText(localizedFormat(QStringLiteral("settings.about.version.%@"), {versionString()}));
  QPalette secondary = versionLabel_->palette();
  secondary.setColor(QPalette::WindowText, secondaryForeground());
  versionLabel_->setPalette(secondary);
  layout->addWidget(versionLabel_, 0, Qt::AlignHCenter);
  rightsLabel_->setText(applicationText("humanReadableCopyright"));
  rightsLabel_->setFont(textStyleFont(TextStyle::caption));
  setSecondaryForeground(rightsLabel_);
  // Keeps one line's height even when there is no rights text, so the items below stay in place.
  rightsLabel_->setMinimumHeight(rightsLabel_->fontMetrics().height());
  layout->addWidget(rightsLabel_, 0, Qt::AlignHCenter);
  checkButton_->setText(localized(QStringLiteral("settings.about.checkForUpdates")));
  // The updater may be null; the button is then left unconnected.
  if (updater) connect(checkButton_, &QPushButton::clicked, updater, &SoftwareUpdater::checkForUpdates);
  layout->addWidget(checkButton_, 0, Qt::AlignHCenter);
  auto* divider = separatorLine();
  divider->setFixedWidth(200);
  layout->addWidget(divider, 0, Qt::AlignHCenter);
  // A desktop's link blue may fall just short of 4.5:1 on a dark window (#1d99f3: 4.49:1); the
  // link's colour is written into the text, as the text takes the palette's when it is set.
  const QColor link = readableStatusColor(palette().color(QPalette::Link));
  // The text is HTML, so the translated title is escaped before it goes in.
  auto* support = new QLabel(QStringLiteral("<a href=\"mailto:%1\" style=\"color: %2\">%3</a>")
                                 .arg(kSupportAddress, link.name(),
                                      localized(QStringLiteral("settings.about.support")).toHtmlEscaped()));
  support->setFont(textStyleFont(TextStyle::caption));
  // Lets the label open the mailto link through the desktop itself, with no slot needed here.
  support->setOpenExternalLinks(true);
  layout->addWidget(support, 0, Qt::AlignHCenter);
  layout->addStretch(1);
}

}  // namespace pellworth
