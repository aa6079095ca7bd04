/*
 * Holds the shared part of the copy editors: a scrolled column that starts with two notes, and the
 * connections that turn the model's signals into notes, alerts and an enabled or disabled form. A
 * derived editor adds its sections to the column afterwards. The model is owned by the view, and
 * saveAndStopFollowing has to run while the derived editor still exists.
 */
#include "Views/Inventory/CopyEditorView.h"

#include "PlatformAdjustments.h"
#include "ViewModels/Inventory/CopyEditorViewModel.h"
#include "Views/Shell/ShellAlerts.h"

#include <QGroupBox>
#include <QVBoxLayout>

namespace pellworth {

using namespace EditorFields;

CopyEditorView::CopyEditorView(CopyEditorViewModel& model, const Texts& texts, QWidget* parent)
    : QScrollArea(parent), model_(model), trashFailedTitle_(texts.trashFailedTitle) {
  model_.setParent(this);
  setUpPageScroll(this);
  auto* content = new QWidget;
  column_ = new QVBoxLayout(content);
  waiting_ = formNote(column_, "saveWaitingNote");
  waiting_->setText(text(texts.saveWaiting));
  gone_ = formNote(column_, "copyGoneNote");
  gone_->setText(text(texts.copyGone));
  setWidget(content);
  connect(&model_, &CopyEditorViewModel::waitingChanged, this, &CopyEditorView::showState);
  connect(&model_, &CopyEditorViewModel::gone, this, &CopyEditorView::showState);
  // A copy that could not be read leaves an empty form that takes no edits, and says why.
  connect(&model_, &CopyEditorViewModel::loaded, this, [this, title = texts.readFailedTitle] {
    // The form is enabled again by a later load that succeeds, since the state is set on each
    // load.
    widget()->setEnabled(!model_.loadFailure());
    if (const auto& failure = model_.loadFailure()) showInformation(window(), text(title), *failure);
  });
  connect(&model_, &CopyEditorViewModel::saveFailed, this,
          [this, title = texts.saveFailedTitle](const QString& message) {
            showInformation(window(), text(title), message);
          });
}

void CopyEditorView::saveAndStopFollowing() {
  // The flush comes before the disconnect, or a failure signalled while saving would reach no
  // alert. The null arguments then cut all of the model's connections to this object, those of
  // derived editors included.
  model_.flush();
  disconnect(&model_, nullptr, this, nullptr);
}

// Walks from the field up to the editor looking for a hidden section, then asks the form about the
// row. Testing isHidden instead of isVisible keeps the answer independent of whether the editor
// itself is on screen.
bool CopyEditorView::isRowShown(QWidget* field) const {
  for (QWidget* box = field; box && box != this; box = box->parentWidget()) {
    if (qobject_cast<QGroupBox*>(box) && box->isHidden()) return false;
  }
  return isFormRowShown({acquisition_.form, disposal_.form}, field);
}

void CopyEditorView::showState() {
  // A deleted copy takes precedence: its note replaces the waiting note, and the sections are
  // disabled.
  waiting_->setVisible(model_.isWaiting() && !model_.isGone());
  gone_->setVisible(model_.isGone());
  enableSections(widget(), !model_.isGone());
}

void CopyEditorView::moveToTrash() {
  // The model returns a message only on failure, so movedToTrash is emitted only after the move
  // has succeeded.
  if (const auto error = model_.moveToTrash()) {
    showInformation(window(), text(trashFailedTitle_), *error);
    return;
  }
  emit movedToTrash();
}

const QLocale& CopyEditorView::locale() const { return model_.locale(); }

}  // namespace pellworth
