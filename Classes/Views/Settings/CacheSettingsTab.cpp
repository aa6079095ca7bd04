/*
 * Builds a settings page of four groups and ties its buttons to a view model. Most clicks go
 * directly to the model, whose changed signal runs showState to redraw the labels and swap the
 * buttons. Export and reset take a longer path: a save panel or a confirmation comes first, and
 * the result returns through the exportFinished and resetFinished signals. The path chosen for an
 * export is kept in exportPath_ between the request and its result.
 */
#include "Views/Settings/CacheSettingsTab.h"

#include "AppSupportDirectory.h"
#include "Localization.h"
#include "PlatformAdjustments.h"
#include "Services/CatalogDatabaseService.h"
#include "Views/Shell/FilePanels.h"
#include "Views/Shell/ShellAlerts.h"

#include <QDesktopServices>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace pellworth {

namespace {
// Changes just the text colour in a copy of the label's own palette, so its other colours stay as
// they were. Wrapping is on because most of these labels hold whole sentences.
QLabel* colouredLabel(const QColor& color) {
  auto* label = new QLabel;
  label->setWordWrap(true);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color);
  label->setPalette(palette);
  return label;
}

// The returned layout has no parent yet. Its labels get one when the caller adds it to a layout
// that belongs to a widget.
QHBoxLayout* valueRow(const QString& title, QLabel* value) {
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(title));
  row->addStretch(1);
  row->addWidget(value);
  return row;
}
}  // namespace

// The view model is a child of the tab and exists before the widgets. The signals are connected
// after the last widget is made, since showState writes to many of them, and the closing call
// gives them their first content.
CacheSettingsTab::CacheSettingsTab(SettingsViewModel::Environment environment, QWidget* parent)
    : QWidget(parent), viewModel_(new SettingsViewModel(std::move(environment), this)) {
  auto* layout = new QVBoxLayout(this);

  auto* catalog = new QGroupBox(localized(QStringLiteral("settings.cache.rebrickableCatalog")));

  catalog->setFlat(true);
  auto* catalogRows = new QVBoxLayout(catalog);
  databaseLabel_ = colouredLabel(secondaryForeground());
  // The value shares a line with its title, so the wrapping set by colouredLabel is turned off
  // again.
  databaseLabel_->setWordWrap(false);
  catalogRows->addLayout(valueRow(localized(QStringLiteral("settings.cache.database")), databaseLabel_));
  statusLabel_ = new QLabel;
  statusLabel_->setFont(textStyleFont(TextStyle::caption));
  progressBar_ = new QProgressBar;
  // The bar takes whole numbers, so the fraction from the service is shown in thousandths.
  progressBar_->setRange(0, 1000);
  progressBar_->setTextVisible(false);
  catalogRows->addWidget(progressBar_);
  catalogRows->addWidget(statusLabel_);
  failureLabel_ = colouredLabel(readableStatusColor(QColor(Qt::red)));
  catalogRows->addWidget(failureLabel_);
  updateCheckLabel_ = colouredLabel(secondaryForeground());
  catalogRows->addWidget(updateCheckLabel_);
  auto* buttons = new QHBoxLayout;
  checkButton_ = new QPushButton(localized(QStringLiteral("settings.cache.checkForUpdates")));
  rebuildButton_ = new QPushButton(localized(QStringLiteral("settings.cache.rebuildDatabase")));
  cancelButton_ = new QPushButton(localized(QStringLiteral("settings.cache.cancel")));
  buttons->addWidget(checkButton_);
  buttons->addWidget(rebuildButton_);
  buttons->addWidget(cancelButton_);
  buttons->addStretch(1);
  catalogRows->addLayout(buttons);
  layout->addWidget(catalog);

  auto* images = new QGroupBox(localized(QStringLiteral("settings.cache.imageCache")));

  images->setFlat(true);
  auto* imageRows = new QVBoxLayout(images);
  imageCacheLabel_ = colouredLabel(secondaryForeground());
  imageCacheLabel_->setWordWrap(false);
  imageRows->addLayout(valueRow(localized(QStringLiteral("settings.cache.diskUsage")), imageCacheLabel_));
  clearButton_ = new QPushButton(localized(QStringLiteral("settings.cache.clearImageCache")));
  imageRows->addWidget(clearButton_, 0, Qt::AlignLeading);
  layout->addWidget(images);

  auto* storage = new QGroupBox(localized(QStringLiteral("settings.cache.storage")));

  storage->setFlat(true);
  auto* storageRows = new QVBoxLayout(storage);
  auto* showFolder = new QPushButton(localized(QStringLiteral("settings.cache.showInFinder")));
  storageRows->addWidget(showFolder, 0, Qt::AlignLeading);
  layout->addWidget(storage);

  auto* data = new QGroupBox(localized(QStringLiteral("settings.cache.data")));

  data->setFlat(true);
  auto* dataRows = new QHBoxLayout(data);
  exportButton_ = new QPushButton(localized(QStringLiteral("settings.cache.exportData")));
  resetButton_ = new QPushButton(localized(QStringLiteral("settings.cache.resetCollection")));
  resetButton_->setToolTip(localized(QStringLiteral("settings.cache.resetCollectionHelp")));
  QPalette destructive = resetButton_->palette();
  destructive.setColor(QPalette::ButtonText, readableStatusColor(QColor(Qt::red)));
  resetButton_->setPalette(destructive);
  // The rebuild button, created further up, gets the same red text as the reset button.
  rebuildButton_->setPalette(destructive);
  // This is asked once, while the tab is built; confirmReset asks again each time for its own
  // export button.
  if (!viewModel_->canExport()) {
    exportButton_->setEnabled(false);
    exportButton_->setToolTip(localized(QStringLiteral("settings.cache.exportUnavailable")));
  }
  dataRows->addWidget(exportButton_);
  dataRows->addWidget(resetButton_);
  dataRows->addStretch(1);
  layout->addWidget(data);
  layout->addStretch(1);

  connect(checkButton_, &QPushButton::clicked, viewModel_, &SettingsViewModel::checkForUpdates);
  connect(rebuildButton_, &QPushButton::clicked, viewModel_, &SettingsViewModel::rebuildDatabase);
  connect(cancelButton_, &QPushButton::clicked, viewModel_, &SettingsViewModel::cancelBuild);
  connect(clearButton_, &QPushButton::clicked, viewModel_, &SettingsViewModel::clearImageCache);
  connect(showFolder, &QPushButton::clicked, this,
          [] { QDesktopServices::openUrl(QUrl::fromLocalFile(AppSupportDirectory::url())); });
  connect(exportButton_, &QPushButton::clicked, this, [this] { exportData(false); });
  connect(resetButton_, &QPushButton::clicked, this, &CacheSettingsTab::confirmReset);
  connect(viewModel_, &SettingsViewModel::changed, this, &CacheSettingsTab::showState);
  // An empty string means success. The signal carries no path, so the success message takes it
  // from exportPath_.
  connect(viewModel_, &SettingsViewModel::exportFinished, this, [this](const QString& failure) {
    if (!failure.isEmpty())
      showFailure(window(), localized(QStringLiteral("settings.cache.exportFailed")), failure);
    else
      showWrittenFile(window(), localized(QStringLiteral("export.complete.title")), exportPath_);
  });
  // A successful reset shows no message; only a failure opens an alert.
  connect(viewModel_, &SettingsViewModel::resetFinished, this, [this](const QString& failure) {
    if (!failure.isEmpty()) showFailure(window(), localized(QStringLiteral("settings.cache.resetFailed")), failure);
  });
  showState();
}

// The image caches can grow while the tab is hidden, so their size is asked for on every show. The
// tab is then redrawn without waiting for a change signal.
void CacheSettingsTab::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  viewModel_->refreshImageCacheSize();
  showState();
}

// Derives every visible part from the current service state and update check, so it can run at any
// time. During work the bar, the status and Cancel are shown; otherwise the check and rebuild
// buttons take their place.
void CacheSettingsTab::showState() {
  using Kind = CatalogDatabaseService::State::Kind;
  using Check = SettingsViewModel::UpdateCheck;
  const CatalogDatabaseService::State& state = viewModel_->catalogService().state();
  const bool working = state.isWorking();
  databaseLabel_->setText(viewModel_->databaseText());
  progressBar_->setVisible(working);
  // A progress of 0.256 becomes 256 of 1000.
  progressBar_->setValue(qRound(state.progress() * 1000));
  statusLabel_->setVisible(working);
  statusLabel_->setText(working ? state.status() : QString());
  failureLabel_->setVisible(state.kind() == Kind::failed);
  // The text is emptied outside the failed state, so an old message does not linger in the hidden
  // label.
  failureLabel_->setText(state.kind() == Kind::failed ? state.message() : QString());

  const Check check = viewModel_->updateCheck();
  // The text stays empty for any check result not handled below, and an empty text hides the
  // label.
  QString checkText;
  QColor checkColor = secondaryForeground();
  if (check == Check::upToDate) {
    checkText = QStringLiteral("✓ ") + localized(QStringLiteral("settings.cache.upToDate"));
    checkColor = readableStatusColor(systemGreen());
  } else if (check == Check::updateAvailable) {
    checkText = localized(QStringLiteral("settings.cache.updateAvailable"));
  } else if (check == Check::failed) {
    checkText = localized(QStringLiteral("settings.cache.updateCheckFailed"));
    checkColor = readableStatusColor(QColor(Qt::red));
  }
  // One label serves all results, so its colour is set on each pass; otherwise the red of a failed
  // check would remain on a later result.
  QPalette palette = updateCheckLabel_->palette();
  palette.setColor(QPalette::WindowText, checkColor);
  updateCheckLabel_->setPalette(palette);
  updateCheckLabel_->setText(checkText);
  updateCheckLabel_->setVisible(!working && !checkText.isEmpty());
  checkButton_->setVisible(!working);
  rebuildButton_->setVisible(!working);
  cancelButton_->setVisible(working);
  imageCacheLabel_->setText(viewModel_->imageCacheSize());
}

// Suggests a file name built from the application's title and passes the chosen path to the model.
// It does not wait for a result, which arrives in the exportFinished handler.
void CacheSettingsTab::exportData(bool thenReset) {
  const QString name =
      localizedFormat(QStringLiteral("settings.cache.exportFileName %@"), {localized(QStringLiteral("app.title"))});
  const QString path = FilePanels::savePanel()(window(), name, QStringLiteral("CSV (*.csv)"));
  if (path.isEmpty()) return;  // cancelled: nothing written, nothing reset
  // Stored before the export starts, so the handler finds the right path however soon the signal
  // comes. A cancelled panel leaves the previous path in place.
  exportPath_ = path;
  if (thenReset) {
    viewModel_->exportThenReset(path);
  } else {
    viewModel_->exportData(path);
  }
}

// Opens the question without blocking: open returns at once and the answer arrives through
// buttonClicked. The box therefore lives on the heap and deletes itself when closed.
void CacheSettingsTab::confirmReset() {
  auto* box = new QMessageBox(window());
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::WindowModal);
  box->setIcon(QMessageBox::Warning);
  box->setWindowTitle(localized(QStringLiteral("settings.cache.resetConfirmTitle")));
  box->setText(localized(QStringLiteral("settings.cache.resetConfirmTitle")));
  box->setInformativeText(localized(QStringLiteral("settings.cache.resetConfirmMessage")));
  QPushButton* reset =
      box->addButton(localized(QStringLiteral("settings.cache.resetConfirm")), QMessageBox::DestructiveRole);
  QPushButton* exportFirst =
      box->addButton(localized(QStringLiteral("settings.cache.exportDataFirst")), QMessageBox::AcceptRole);
  exportFirst->setEnabled(viewModel_->canExport());
  if (!viewModel_->canExport()) exportFirst->setToolTip(localized(QStringLiteral("settings.cache.exportUnavailable")));
  QPushButton* cancel = box->addButton(localized(QStringLiteral("general.cancel")), QMessageBox::RejectRole);
  // Cancel is both the default and the escape button, so neither Enter nor Escape on the freshly
  // opened box can erase anything.
  box->setDefaultButton(cancel);
  box->setEscapeButton(cancel);
  // The button pointers are captured by value, because this runs after confirmReset has returned.
  // Cancel matches neither test and so does nothing.
  connect(box, &QMessageBox::buttonClicked, this, [this, reset, exportFirst](QAbstractButton* clicked) {
    if (clicked == reset) viewModel_->resetCollection();
    if (clicked == exportFirst) exportData(true);
  });
  box->open();
}

}  // namespace pellworth
