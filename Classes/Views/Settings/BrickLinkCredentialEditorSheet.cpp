/*
 * Builds the dialog's widgets once and then keeps them in step with a view model that holds the
 * entered values. An edit or a button click goes straight to the model; the model's changed signal
 * runs showState, which writes values, error messages and enabled states back into the widgets.
 * Token sections are the part that comes and goes, so showState first lets rebuildTokenSections
 * match them to the model's drafts. Save starts a verification, and the sheet closes when the
 * model asks for it.
 */
#include "Views/Settings/BrickLinkCredentialEditorSheet.h"

#include "Localization.h"
#include "PlatformAdjustments.h"
#include "Views/Settings/CredentialInputRow.h"
#include "Views/Settings/CredentialSheetParts.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace pellworth {

namespace {
// These keys serve two lookups: the provider's field description in the model, and the row and
// error message in showState. Both uses must keep the same spelling, or a row would stay without
// its text.
const QString kConsumerKey = QStringLiteral("consumer_key");
const QString kConsumerSecret = QStringLiteral("consumer_secret");

// The label is created without a parent; the layout it is added to gives it one, and with that an
// owner.
QLabel* secondaryCaption(const QString& text) {
  auto* label = new QLabel(text);
  label->setFont(textStyleFont(TextStyle::caption));
  label->setWordWrap(true);
  return label;
}
}  // namespace

// The model is a child of the sheet and is created before any widget, because the rows below
// connect to it as they are built. The order at the end matters too: showState touches nearly
// every member, so it is connected and first called when the whole form exists.
BrickLinkCredentialEditorSheet::BrickLinkCredentialEditorSheet(
    const PricingProviderInfo& providerInfo, const CredentialStore::CredentialPtr& existing, CredentialStore& store,
    PricingProviderRegistry& registry, BrickLinkCredentialEditorViewModel::PublicIPLookup publicIP, QWidget* parent)
    : QDialog(parent),
      model_(
          new BrickLinkCredentialEditorViewModel(providerInfo, existing, store, registry, std::move(publicIP), this)) {
  QVBoxLayout* layout = CredentialSheetParts::setUpSheet(this, *model_, {600, 600});

  // The content sits in a widget of its own so that showState can disable the fields with one call
  // while Cancel, outside it, stays usable.
  form_ = new QWidget;
  auto* form = new QVBoxLayout(form_);
  form->setContentsMargins(20, 16, 20, 12);
  form->setSpacing(12);

  auto* credential = new QGroupBox;

  credential->setFlat(true);
  auto* credentialRows = new QVBoxLayout(credential);
  credentialRows->addLayout(CredentialSheetParts::makeProviderRow(providerInfo.displayName));
  // The name row does not depend on the provider's field list, so it is added without a lookup and
  // its text is not masked.
  connect(addRow(credentialRows, CredentialFormModel::kNameKey,
                 localized(QStringLiteral("settings.apiKeys.editor.name")), false),
          &CredentialInputRow::edited, model_, &CredentialFormModel::setName);
  // The four secret-bearing rows are masked whatever the service's field says.
  if (const auto field = model_->credentialField(kConsumerKey)) {
    connect(addRow(credentialRows, kConsumerKey, field->displayName(), true), &CredentialInputRow::edited, model_,
            &BrickLinkCredentialEditorViewModel::setConsumerKey);
  }
  // A provider that does not describe this field gets no row. showState copes with that by testing
  // the pointer that rows_ returns.
  if (const auto field = model_->credentialField(kConsumerSecret)) {
    connect(addRow(credentialRows, kConsumerSecret, field->displayName(), true), &CredentialInputRow::edited, model_,
            &BrickLinkCredentialEditorViewModel::setConsumerSecret);
  }
  form->addWidget(credential);

  auto* tokens = new QGroupBox(localized(QStringLiteral("settings.apiKeys.editor.tokens")));

  tokens->setFlat(true);
  auto* tokenRows = new QVBoxLayout(tokens);
  tokenRows->addWidget(makeAddressRow());
  tokenRows->addWidget(secondaryCaption(localized(QStringLiteral("settings.apiKeys.editor.tokensFooter"))));
  form->addWidget(tokens);

  // The token sections get their own nested layout, so rebuilt sections always land between the
  // address group and the add button without counting positions in the outer layout.
  tokensLayout_ = new QVBoxLayout;
  tokensLayout_->setSpacing(12);
  form->addLayout(tokensLayout_);
  addTokenButton_ = new QPushButton(localized(QStringLiteral("settings.apiKeys.editor.addToken")));
  addTokenButton_->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder, nullptr, this));
  // Push buttons in a QDialog are auto-default unless told otherwise, so Enter in a text field
  // could press this one and add a token.
  addTokenButton_->setAutoDefault(false);
  connect(addTokenButton_, &QPushButton::clicked, model_, &BrickLinkCredentialEditorViewModel::addTokenDraft);
  form->addWidget(addTokenButton_, 0, Qt::AlignLeading);
  topLevelError_ = CredentialSheetParts::makeTopLevelErrorLabel();
  form->addWidget(topLevelError_);
  form->addStretch(1);

  auto* scroll = new QScrollArea;
  // The sheet opens with typing in its first field, not on the area around the fields.
  setUpPageScroll(scroll);
  // The scroll area takes ownership of form_ here; until this call the form has no parent.
  scroll->setWidget(form_);
  layout->addWidget(scroll, 1);
  // The two button members are null up to this call, so the connections to them have to come after
  // it.
  CredentialSheetParts::addButtonBar(layout, cancelButton_, saveButton_);

  connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
  // A click on Save does not close the sheet by itself. The model runs the check, and
  // dismissRequested below leads to accept.
  connect(saveButton_, &QPushButton::clicked, model_, &BrickLinkCredentialEditorViewModel::verifyAndSave);
  connect(model_, &CredentialFormModel::changed, this, &BrickLinkCredentialEditorSheet::showState);
  connect(model_, &CredentialFormModel::dismissRequested, this, &QDialog::accept);
  showState();
}

// Creates a row, files it under its key for showState and returns it so the caller can connect its
// edited signal. Keys must be unique: a second row under the same key would replace the first in
// rows_, while the layout would go on showing both.
CredentialInputRow* BrickLinkCredentialEditorSheet::addRow(QVBoxLayout* layout, const QString& key,
                                                           const QString& label, bool secret) {
  auto* row = new CredentialInputRow(label, secret);
  rows_.insert(key, row);
  layout->addWidget(row);
  return row;
}

// Lays out the widgets for all the address states side by side; showAddress later decides which
// are visible. Everything it creates ends up owned by the returned row.
QWidget* BrickLinkCredentialEditorSheet::makeAddressRow() {
  auto* row = new QWidget;
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->addWidget(new QLabel(localized(QStringLiteral("settings.apiKeys.editor.publicIPLabel"))));
  line->addStretch(1);
  addressLabel_ = new QLabel;
  addressLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QFont digits = addressLabel_->font();
  digits.setStyleHint(QFont::Monospace);
  digits.setFamily(QStringLiteral("monospace"));
  addressLabel_->setFont(digits);
  line->addWidget(addressLabel_);
  copyButton_ = new QToolButton;
  copyButton_->setAutoRaise(true);
  copyButton_->setToolTip(localized(QStringLiteral("settings.apiKeys.editor.copy")));
  connect(copyButton_, &QToolButton::clicked, this, [this] {
    // The address is optional and is dereferenced just below, so a click without one must end
    // here.
    if (!model_->detectedIP()) return;
    PlatformPasteboard::copy(*model_->detectedIP());
    model_->markCopied();
  });
  line->addWidget(copyButton_);
  detectingLabel_ = new QLabel(QStringLiteral("…"));
  line->addWidget(detectingLabel_);
  dashLabel_ = new QLabel(QString(QChar(0x2014)));
  QPalette palette = dashLabel_->palette();
  palette.setColor(QPalette::WindowText, secondaryForeground());
  dashLabel_->setPalette(palette);
  line->addWidget(dashLabel_);
  detectButton_ = new QPushButton(localized(QStringLiteral("settings.apiKeys.editor.detectIP")));
  // As with the add button, this keeps Enter in a field from starting an address lookup.
  detectButton_->setAutoDefault(false);
  connect(detectButton_, &QPushButton::clicked, model_, &BrickLinkCredentialEditorViewModel::detectPublicIP);
  line->addWidget(detectButton_);
  return row;
}

// An unknown draft gives a default, empty section, and an empty section gives a null row. The same
// null comes back for a field the provider does not describe, so callers have to test the result.
CredentialInputRow* BrickLinkCredentialEditorSheet::tokenRow(const QUuid& draft, TokenField field) const {
  return tokenSections_.value(draft).rows.value(field);
}

// Compares the ids of the model's drafts, in order, with those last shown. Typing in a token
// leaves the ids alone, so the method returns and the rows keep their focus and cursor. Going from
// [A, B] to [A, B, C] differs, so the old boxes are deleted together with their rows and three new
// sections are built. The new rows are empty until showState fills them.
void BrickLinkCredentialEditorSheet::rebuildTokenSections() {
  QList<QUuid> drafts;
  for (const auto& draft : model_->draftTokens()) drafts.append(draft.id);
  if (drafts == shownDrafts_) return;
  for (const TokenSection& section : std::as_const(tokenSections_)) delete section.box;
  tokenSections_.clear();
  shownDrafts_ = drafts;
  for (const QUuid& id : drafts) {
    TokenSection section;
    section.box = new QGroupBox;
    static_cast<QGroupBox*>(section.box)->setFlat(true);
    auto* rows = new QVBoxLayout(section.box);
    // This helper is used only within the current pass of the loop, so it may capture by
    // reference. The edited handler inside it lives as long as the row and therefore copies the id
    // and the field.
    const auto add = [&](TokenField field, const QString& label, bool secret) {
      auto* row = new CredentialInputRow(label, secret);
      section.rows.insert(field, row);
      rows->addWidget(row);
      connect(row, &CredentialInputRow::edited, model_,
              [this, id, field](const QString& text) { model_->setTokenField(id, field, text); });
    };
    if (const auto field = model_->credentialField(CredentialStore::kTokenValueKey))
      add(TokenField::tokenValue, field->displayName(), true);
    if (const auto field = model_->credentialField(CredentialStore::kTokenSecretKey))
      add(TokenField::tokenSecret, field->displayName(), true);
    // Address and mask come with labels of the application's own and are added for each token,
    // whatever fields the provider describes.
    add(TokenField::ip, localized(QStringLiteral("settings.apiKeys.editor.ipAddress")), false);
    add(TokenField::mask, localized(QStringLiteral("settings.apiKeys.editor.subnetMask")), false);
    auto* remove = new QPushButton(localized(QStringLiteral("settings.apiKeys.remove")));
    remove->setAutoDefault(false);
    QPalette palette = remove->palette();
    palette.setColor(QPalette::ButtonText, readableStatusColor(QColor(Qt::red)));
    remove->setPalette(palette);
    connect(remove, &QPushButton::clicked, model_, [this, id] { model_->removeTokenDraft(id); });
    rows->addWidget(remove, 0, Qt::AlignLeading);
    tokensLayout_->addWidget(section.box);
    // The hash stores a copy of the section, so it is inserted after its rows have been added.
    tokenSections_.insert(id, section);
  }
}

// Loading is left until the sheet is shown; constructing it does not start it.
void BrickLinkCredentialEditorSheet::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  model_->loadIfNeeded();
}

// QDialog sends both Escape and a window close through this method, so the test covers them as
// well as the Cancel button. When cancelCheck returns false during work, the sheet stays open.
void BrickLinkCredentialEditorSheet::reject() {
  // Escape and Cancel stop the service's check; a running write is waited for.
  if (model_->isWorking() && !model_->cancelCheck()) return;
  QDialog::reject();
}

// Shows one of three states. With a known address the label and the copy button appear; during
// detection just the ellipsis; otherwise the dash and the detect button. A known address wins over
// a running detection.
void BrickLinkCredentialEditorSheet::showAddress() {
  const bool known = model_->detectedIP().has_value();
  addressLabel_->setText(model_->detectedIP().value_or(QString()));
  addressLabel_->setVisible(known);
  copyButton_->setVisible(known);
  copyButton_->setEnabled(!model_->isWorking());
  copyButton_->setText(model_->didCopyIP() ? QStringLiteral("✓")
                                           : localized(QStringLiteral("settings.apiKeys.editor.copy")));
  QPalette palette = copyButton_->palette();
  palette.setColor(QPalette::ButtonText,
                   model_->didCopyIP() ? readableStatusColor(systemGreen()) : secondaryForeground());
  copyButton_->setPalette(palette);
  detectingLabel_->setVisible(!known && model_->isDetectingIP());
  dashLabel_->setVisible(!known && !model_->isDetectingIP());
  detectButton_->setVisible(!known && !model_->isDetectingIP());
  detectButton_->setEnabled(!model_->isWorking());
}

// Redraws the whole sheet from the model and can be called any number of times. The sections must
// be rebuilt first, because the loop over the drafts below looks up their rows.
void BrickLinkCredentialEditorSheet::showState() {
  rebuildTokenSections();
  form_->setEnabled(!model_->isWorking());
  const auto& errors = model_->fieldErrors();
  // An absent key gives nullopt instead of an empty string, so a row can tell no error from an
  // error with empty text.
  const auto message = [&](const QString& key) {
    return errors.contains(key) ? std::optional(errors.value(key)) : std::nullopt;
  };
  const std::pair<QString, QString> values[] = {{CredentialFormModel::kNameKey, model_->name()},
                                                {kConsumerKey, model_->consumerKey()},
                                                {kConsumerSecret, model_->consumerSecret()}};
  for (const auto& [key, value] : values) {
    if (CredentialInputRow* row = rows_.value(key)) {
      row->setText(value);
      row->setMessage(message(key));
    }
  }
  for (const auto& draft : model_->draftTokens()) {
    const std::pair<TokenField, QString> fields[] = {{TokenField::ip, draft.ip},
                                                     {TokenField::mask, draft.mask},
                                                     {TokenField::tokenValue, draft.tokenValue},
                                                     {TokenField::tokenSecret, draft.tokenSecret}};
    for (const auto& [field, value] : fields) {
      if (CredentialInputRow* row = tokenRow(draft.id, field)) {
        row->setText(value);
        // The error key is made from the field and the draft id, so the same field in two tokens
        // has separate messages.
        row->setMessage(message(BrickLinkCredentialEditorViewModel::errorKey(field, draft.id)));
      }
    }
  }
  showAddress();
  CredentialSheetParts::showWorkingState(*model_, cancelButton_, saveButton_, topLevelError_);
}

}  // namespace pellworth
