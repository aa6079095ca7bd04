/*
 * Builds a window-modal dialog with a title, a bar and a step line, and rewrites the bar and the
 * line on each report of the import's stage. Stages that cannot tell how far they are give the bar
 * the range 0 to 0, which Qt draws as busy; the row stages and the commit give it a fixed scale.
 * Each case sets range and text afresh, so no stage depends on the one before it.
 */
#include "Views/CollectionFiles/ImportProgressView.h"

#include "Localization.h"
#include "PlatformAdjustments.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

namespace pellworth {

namespace {

constexpr int kWidth = 360;
constexpr int kSteps = 1000;

}  // namespace

ImportProgressView::ImportProgressView(const QString& fileName, QWidget* parent) : QDialog(parent) {
  setWindowTitle(localized(QStringLiteral("import.progress.windowTitle")));
  setWindowModality(Qt::WindowModal);
  setFixedWidth(kWidth);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 20, 20, 20);
  layout->setSpacing(10);
  auto* title = new QLabel(localizedFormat(QStringLiteral("import.progress.title %@"), {fileName}));
  title->setWordWrap(true);
  title->setFont(textStyleFont(TextStyle::body, true));
  layout->addWidget(title);
  bar_ = new QProgressBar;
  bar_->setTextVisible(false);
  bar_->setRange(0, 0);
  layout->addWidget(bar_);
  step_ = new QLabel;
  step_->setWordWrap(true);
  setSecondaryForeground(step_);
  layout->addWidget(step_);
  // Puts the first stage on show; it writes to bar_ and step_, so both must exist by now.
  showProgress(ImportStage::reading, 0, 0);
}

void ImportProgressView::showProgress(ImportStage stage, qint64 done, qint64 total) {
  switch (stage) {
    case ImportStage::reading:
      bar_->setRange(0, 0);
      step_->setText(localized(QStringLiteral("import.progress.reading")));
      return;
    case ImportStage::lookUps:
    case ImportStage::inventories:
      bar_->setRange(0, 0);
      step_->setText(localized(QStringLiteral("import.progress.lookingUp")));
      return;
    case ImportStage::rows:
    case ImportStage::counts:
      bar_->setRange(0, kSteps);
      // Row counts are 64-bit and the bar takes int, hence the fixed scale: 250 of 2000 rows gives
      // 250 * 1000 / 2000 = 125. A total of 0 must not reach the division, and the clamp keeps the
      // value in range should done exceed total.
      bar_->setValue(total > 0 ? int(std::clamp<qint64>(done * kSteps / total, 0, kSteps)) : 0);
      step_->setText(localizedFormat(QStringLiteral("import.progress.rows %lld %lld"), {done, total}));
      return;
    case ImportStage::committing:
      bar_->setRange(0, kSteps);
      bar_->setValue(kSteps);
      step_->setText(localized(QStringLiteral("import.progress.saving")));
      return;
    case ImportStage::figureCounts:
    case ImportStage::figures:
      bar_->setRange(0, 0);
      step_->setText(localized(QStringLiteral("import.progress.figures")));
      return;
  }
}

}  // namespace pellworth
