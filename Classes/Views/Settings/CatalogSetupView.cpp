/*
 * Shows the progress of a catalog build as one of four stacked blocks, chosen from the service's
 * state. The buttons call the service directly, and its signals bring the sheet up to date through
 * showState. A build that completes while the sheet is open closes it after a short delay. The
 * dismissing_ flag ties the ways of closing together: reject does nothing until dismiss or
 * closeEvent has set it.
 */
#include "Views/Settings/CatalogSetupView.h"

#include "AppSymbol.h"
#include "Localization.h"
#include "PlatformAdjustments.h"
#include "Services/CatalogDatabaseService.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace pellworth {

namespace {

QLabel* symbolLabel(const QString& symbolName, int size, const QColor& colour) {
  auto* label = new QLabel;
  label->setAlignment(Qt::AlignCenter);
  label->setPixmap(QPixmap::fromImage(tinted(iconImage(symbolName), size, colour, label->devicePixelRatioF())));
  return label;
}

// The text is left empty for showState or the caller to fill in. Wrapping lets long explanations
// and failure messages run over several lines.
QLabel* secondaryText(TextStyle style = TextStyle::body) {
  auto* label = new QLabel;
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  label->setFont(textStyleFont(style));
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, secondaryForeground());
  label->setPalette(palette);
  return label;
}

// The margins are zero because the sheet's own layout already keeps the distance to the edge.
QVBoxLayout* blockLayout(QWidget* block, int spacing) {
  auto* layout = new QVBoxLayout(block);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return layout;
}

}  // namespace

CatalogSetupView::CatalogSetupView(CatalogDatabaseService& service, QWidget* parent)
    : QDialog(parent), service_(service) {
  setWindowTitle(localized(QStringLiteral("catalogSetup.title")));
  setWindowModality(Qt::WindowModal);
  setFixedWidth(420);
  // A sheet of its window: a dialog with a title only, no minimise, maximise or close buttons
  // where the window manager honours the hints (closeEvent refuses a close anyway).
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(40, 40, 40, 40);
  layout->setSpacing(20);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addWidget(symbolLabel(QStringLiteral("square.stack.3d.up"), 48, accentColor()));
  auto* title = new QLabel(localized(QStringLiteral("catalogSetup.title")));
  title->setAlignment(Qt::AlignCenter);
  title->setFont(textStyleFont(TextStyle::title2, true));
  layout->addWidget(title);

  // All four blocks are built up front. showState writes to labels inside them and selects them by
  // pointer, so they must exist before it first runs.
  blocks_ = new QStackedWidget;
  blocks_->addWidget(idleBlock_ = makeIdleBlock());
  blocks_->addWidget(workingBlock_ = makeWorkingBlock());
  blocks_->addWidget(completedBlock_ = makeCompletedBlock());
  blocks_->addWidget(failedBlock_ = makeFailedBlock());
  layout->addWidget(blocks_);

  connect(&service_, &CatalogDatabaseService::stateChanged, this, [this](const CatalogDatabaseService::State& state) {
    showState();
    // Only a change counts: the state the sheet was opened with never closes it.
    if (state.kind() == CatalogDatabaseService::State::Kind::completed) {
      // The delay leaves the completed block on screen for a moment. With the sheet as the timer's
      // context, the call is dropped if the sheet is destroyed first.
      QTimer::singleShot(kCloseDelayMs, this, &CatalogSetupView::dismiss);
    }
  });
  // Whether Cancel is shown depends on the current task, which has a signal of its own, so
  // listening to the state alone could leave the button out of date.
  connect(&service_, &CatalogDatabaseService::currentTaskChanged, this, &CatalogSetupView::showState);
  showState();
}

// The explanation and the button's text are left open here, because showState words them by
// whether a catalog already exists.
QWidget* CatalogSetupView::makeIdleBlock() {
  auto* block = new QWidget;
  auto* layout = blockLayout(block, 16);
  explanationLabel_ = secondaryText();
  layout->addWidget(explanationLabel_);
  startButton_ = new QPushButton;
  startButton_->setDefault(true);
  startButton_->setMinimumHeight(32);
  connect(startButton_, &QPushButton::clicked, &service_, &CatalogDatabaseService::startBuild);
  layout->addWidget(startButton_, 0, Qt::AlignHCenter);
  return block;
}

QWidget* CatalogSetupView::makeWorkingBlock() {
  auto* block = new QWidget;
  auto* layout = blockLayout(block, 12);
  statusLabel_ = secondaryText(TextStyle::caption);
  progressBar_ = new QProgressBar;
  progressBar_->setRange(0, 1000);
  progressBar_->setTextVisible(false);
  layout->addWidget(progressBar_);
  layout->addWidget(statusLabel_);
  // Until the catalog is ready the one thing to do is to stop the build, which leaves the sheet
  // offering to start again.
  cancelButton_ = new QPushButton(localized(QStringLiteral("general.cancel")));
  connect(cancelButton_, &QPushButton::clicked, &service_, &CatalogDatabaseService::cancelBuild);
  layout->addWidget(cancelButton_, 0, Qt::AlignHCenter);
  return block;
}

QWidget* CatalogSetupView::makeCompletedBlock() {
  auto* block = new QWidget;
  auto* layout = blockLayout(block, 12);
  layout->addWidget(symbolLabel(QStringLiteral("checkmark.circle.fill"), 28, systemGreen()));
  auto* done = secondaryText();
  done->setText(localized(QStringLiteral("catalogSetup.completed")));
  layout->addWidget(done);
  return block;
}

QWidget* CatalogSetupView::makeFailedBlock() {
  auto* block = new QWidget;
  auto* layout = blockLayout(block, 12);
  layout->addWidget(symbolLabel(QStringLiteral("exclamationmark.triangle.fill"), 28, systemOrange()));
  failureLabel_ = secondaryText(TextStyle::caption);
  // Selectable, so the user can copy the failure message.
  failureLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(failureLabel_);
  retryButton_ = new QPushButton(localized(QStringLiteral("catalogSetup.retry")));
  retryButton_->setDefault(true);
  // Retrying makes the same call as the start button; nothing is kept here from the failed
  // attempt.
  connect(retryButton_, &QPushButton::clicked, &service_, &CatalogDatabaseService::startBuild);
  layout->addWidget(retryButton_, 0, Qt::AlignHCenter);
  return block;
}

// Fills the block for the current state before bringing it to the front, so it never appears with
// old text. The other blocks keep their last content, which is overwritten when their state
// returns.
void CatalogSetupView::showState() {
  const CatalogDatabaseService::State& state = service_.state();
  using Kind = CatalogDatabaseService::State::Kind;
  switch (state.kind()) {
    case Kind::idle: {
      const bool exists = service_.catalogExists();
      const QString appTitle = localized(QStringLiteral("app.title"));
      explanationLabel_->setText(localizedFormat(exists ? QStringLiteral("catalogSetup.rebuild.description.%@")
                                                        : QStringLiteral("catalogSetup.download.description.%@"),
                                                 {appTitle}));
      startButton_->setText(localized(exists ? QStringLiteral("catalogSetup.rebuild.button")
                                             : QStringLiteral("catalogSetup.download.button")));
      blocks_->setCurrentWidget(idleBlock_);
      break;
    }
    case Kind::working: {
      // A value that is not finite counts as 0, since clamp would let NaN through to the rounding.
      // The rest is limited to 0 to 1: 0.4567 gives 457 on the bar, and 1.2 gives 1000.
      const double progress = std::isfinite(state.progress()) ? std::clamp(state.progress(), 0.0, 1.0) : 0.0;
      progressBar_->setValue(int(std::lround(progress * 1000)));
      statusLabel_->setText(state.status());
      // A check for updates runs without a build to stop.
      cancelButton_->setVisible(service_.currentTask() != nullptr);
      blocks_->setCurrentWidget(workingBlock_);
      break;
    }
    case Kind::completed: blocks_->setCurrentWidget(completedBlock_); break;
    case Kind::failed:
      failureLabel_->setText(state.message());
      blocks_->setCurrentWidget(failedBlock_);
      break;
  }
}

QWidget* CatalogSetupView::currentBlock() const { return blocks_->currentWidget(); }

// Runs its body at most once. If closeEvent has already set the flag, a timer still pending finds
// it and does nothing.
void CatalogSetupView::dismiss() {
  if (dismissing_) return;
  dismissing_ = true;
  done(QDialog::Accepted);
}

// QDialog would turn Escape into reject. Accepting the key here ends it, so it does not travel on
// to the parent either; other keys, such as Enter for the default button, are handled as usual.
void CatalogSetupView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

// The sheet never closes on its own, but it never keeps the user in either: closing it (the window
// manager's close, or the application closing every window to quit) closes the window it belongs to.
void CatalogSetupView::closeEvent(QCloseEvent* event) {
  // The parent may be a widget deep inside a window, so its top-level window is the one to close.
  // Without a parent there is nothing to close in turn, and the request is refused unless the
  // sheet is already being dismissed.
  QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
  if (!dismissing_ && owner == nullptr) {
    event->ignore();
    return;
  }
  // Must be set before the base call: QDialog::closeEvent goes through reject, which would
  // otherwise do nothing, leaving the sheet visible and the close event ignored.
  dismissing_ = true;
  QDialog::closeEvent(event);
  // The owner is closed only after the sheet's own close was accepted.
  if (owner && event->isAccepted()) owner->close();
}

// Escape and other cancel gestures end here; the sheet stays.
void CatalogSetupView::reject() {
  if (dismissing_) QDialog::reject();
}

}  // namespace pellworth
