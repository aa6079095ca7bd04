/*
 * Builds the settings tab for service credentials and the automatic refresh switch, and keeps it
 * in step with its view model. The model's change signal rebuilds both the credential rows and the
 * add menu. Edit buttons and menu entries lead to openSheet, whose editor makes the model reload
 * when it finishes; remove buttons lead to a confirmation that then calls the model. The tab holds
 * references to the store and the registry, so both must outlive it.
 */
#include "Views/Settings/APIKeysSettingsTab.h"

#include "Localization.h"
#include "PlatformAdjustments.h"
#include "Views/Settings/BrickLinkCredentialEditorSheet.h"
#include "Views/Settings/CredentialEditorSheet.h"
#include "Views/Shell/ShellAlerts.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace pellworth {

namespace {
// The colour is set on the label's own palette, so it stays as it was when the label was made and
// needs a new label or palette to change.
QLabel* styledLabel(const QString& text, TextStyle style, const QColor& color) {
  auto* label = new QLabel(text);
  label->setFont(textStyleFont(style));
  label->setWordWrap(true);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color);
  label->setPalette(palette);
  return label;
}
}  // namespace

APIKeysSettingsTab::APIKeysSettingsTab(CredentialStore& store, PricingProviderRegistry& registry,
                                       UserDefaults& defaults, QWidget* parent)
    : QWidget(parent),
      model_(new APIKeysSettingsViewModel(store, registry, defaults, {}, this)),
      store_(store),
      registry_(registry) {
  // Reads the store and registry at the time a sheet is opened, not here; setSheetFactory may
  // replace the whole function before that.
  sheetFactory_ = [this](const APIKeysSettingsViewModel::SheetTarget& target, QWidget* parent) -> QDialog* {
    if (target.info.id == QLatin1String("bricklink"))
      return new BrickLinkCredentialEditorSheet(target.info, target.existing, store_, registry_, {}, parent);
    return new CredentialEditorSheet(target.info, target.existing, store_, registry_, parent);
  };
  auto* layout = new QVBoxLayout(this);
  auto* credentials = new QGroupBox(localized(QStringLiteral("settings.apiKeys.credentials")));
  credentials->setFlat(true);
  auto* credentialRows = new QVBoxLayout(credentials);
  credentialRows->addWidget(
      styledLabel(localized(QStringLiteral("settings.apiKeys.description")), TextStyle::caption, primaryForeground()));
  // The rows have a widget of their own, so showRows can empty and hide them without touching the
  // description, the failure text or the add button.
  rowsWidget_ = new QWidget;
  rowsLayout_ = new QVBoxLayout(rowsWidget_);
  rowsLayout_->setContentsMargins(0, 4, 0, 4);
  credentialRows->addWidget(rowsWidget_);
  readFailure_ = styledLabel(QString(), TextStyle::caption, primaryForeground());
  // The failure's message is put into this label, so plain text keeps characters such as "<" from
  // being read as markup.
  readFailure_->setTextFormat(Qt::PlainText);
  credentialRows->addWidget(readFailure_);
  addButton_ = new QToolButton;
  addButton_->setText(localized(QStringLiteral("settings.apiKeys.addCredential")));
  addButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  addButton_->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder, nullptr, this));
  addButton_->setPopupMode(QToolButton::InstantPopup);
  // The button keeps this one menu for good; showAddMenu only changes its entries.
  addButton_->setMenu(new QMenu(addButton_));
  credentialRows->addWidget(addButton_, 0, Qt::AlignLeading);
  layout->addWidget(credentials);

  auto* automation = new QGroupBox(localized(QStringLiteral("settings.apiKeys.automation")));

  automation->setFlat(true);
  auto* automationRows = new QVBoxLayout(automation);
  autoRefresh_ = new QCheckBox(localized(QStringLiteral("settings.apiKeys.autoRefresh")));
  automationRows->addWidget(autoRefresh_);
  automationRows->addWidget(styledLabel(localized(QStringLiteral("settings.apiKeys.autoRefresh.description")),
                                        TextStyle::caption, primaryForeground()));
  layout->addWidget(automation);
  layout->addStretch(1);

  connect(autoRefresh_, &QCheckBox::toggled, model_, &APIKeysSettingsViewModel::setAutoRefreshEnabled);
  // Rows and menu are both rebuilt at any change, as the signal does not say which of them it
  // concerns.
  connect(model_, &APIKeysSettingsViewModel::changed, this, [this] {
    showRows();
    showAddMenu();
  });
  connect(model_, &APIKeysSettingsViewModel::removalFailed, this, [this](const QString& message) {
    showInformation(window(), localized(QStringLiteral("settings.apiKeys.removeFailed")), message);
  });
  // Fills the tab once by hand, since the signal above reports only changes that come after the
  // connection.
  showRows();
  showAddMenu();
}

void APIKeysSettingsTab::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Each show reads the credentials anew, so the tab does not depend on having seen changes made
  // while it was hidden.
  model_->reload();
  // If this flips the box, toggled hands the model back the value it has just given.
  autoRefresh_->setChecked(model_->autoRefreshEnabled());
}

void APIKeysSettingsTab::showRows() {
  // takeAt passes the layout item to the caller, and deleting the item does not delete its widget,
  // so both are deleted. The buttons' connections go with the widgets.
  while (QLayoutItem* item = rowsLayout_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  for (const auto& row : model_->rows()) rowsLayout_->addWidget(makeRow(row));
  // With no rows the widget is hidden, so its margins leave no gap above the failure text or the
  // add button.
  rowsWidget_->setVisible(rowsLayout_->count() > 0);
  const std::optional<QString> failure = model_->loadFailure();
  readFailure_->setText(failure ? localizedFormat(QStringLiteral("settings.apiKeys.readFailed %@"), {*failure})
                                : QString());
  readFailure_->setVisible(failure.has_value());
}

// Lays a row out from left to right: the texts, the disabled tag if there is one, a stretch, then
// the edit and remove buttons. The caller puts the returned widget into a layout, which gives it a
// parent.
QWidget* APIKeysSettingsTab::makeRow(const APIKeysSettingsViewModel::Row& row) {
  auto* widget = new QWidget;
  auto* line = new QHBoxLayout(widget);
  line->setContentsMargins(0, 2, 0, 2);
  line->setSpacing(8);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(1);
  auto* title = new QLabel(row.title);
  title->setTextFormat(Qt::PlainText);
  texts->addWidget(title);
  if (!row.subtitle.isEmpty()) {
    auto* subtitle = styledLabel(row.subtitle, TextStyle::caption, primaryForeground());
    subtitle->setTextFormat(Qt::PlainText);
    texts->addWidget(subtitle);
  }
  texts->addWidget(styledLabel(row.lastUsed, TextStyle::caption, primaryForeground()));
  if (!row.missingSecrets.isEmpty()) {
    auto* missing = styledLabel(row.missingSecrets, TextStyle::caption, readableStatusColor(QColor(Qt::red)));
    missing->setObjectName(QStringLiteral("missingSecrets"));
    missing->setTextFormat(Qt::PlainText);
    missing->setWordWrap(true);
    texts->addWidget(missing);
  }
  // The missing secrets' text can be long and wraps, so the texts then share the spare width with
  // the stretch below; otherwise the stretch takes all of it.
  line->addLayout(texts, row.missingSecrets.isEmpty() ? 0 : 1);
  if (row.showsDisabledTag) {
    // The text colour is worked out for a background tinted at 0.15, the same alpha the tag's
    // background gets below; the two must change together.
    auto* tag = styledLabel(localized(QStringLiteral("settings.apiKeys.disabledTag")), TextStyle::caption2,
                            readableOn(secondaryForeground(), secondaryForeground(), 0.15));
    tag->setWordWrap(false);
    QColor background = secondaryForeground();
    background.setAlphaF(0.15);
    tag->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 7px; padding: 1px 6px; }")
                           .arg(background.name(QColor::HexArgb)));
    line->addWidget(tag, 0, Qt::AlignVCenter);
  }
  line->addStretch(1);
  auto* edit = new QPushButton(localized(QStringLiteral("settings.apiKeys.editor.edit")));
  edit->setFlat(true);
  edit->setObjectName(QStringLiteral("edit"));
  // The target is copied into the lambda, as `row` is only a reference that need not last until
  // the click. A row without a target opens nothing.
  connect(edit, &QPushButton::clicked, this, [this, target = row.editTarget] {
    if (target) openSheet(*target);
  });
  line->addWidget(edit);
  auto* remove = new QPushButton(localized(QStringLiteral("settings.apiKeys.remove")));
  remove->setFlat(true);
  remove->setObjectName(QStringLiteral("remove"));
  QPalette palette = remove->palette();
  palette.setColor(QPalette::ButtonText, readableStatusColor(QColor(Qt::red)));
  remove->setPalette(palette);
  connect(remove, &QPushButton::clicked, this, [this, record = row.record] { confirmRemoval(record); });
  line->addWidget(remove);
  return widget;
}

void APIKeysSettingsTab::showAddMenu() {
  const auto items = model_->addMenuItems();
  // With nothing to add the whole button goes, rather than opening an empty menu.
  addButton_->setVisible(!items.isEmpty());
  QMenu* menu = addButton_->menu();
  // Clearing deletes the actions the menu owns, so their old connections do not pile up from one
  // rebuild to the next.
  menu->clear();
  for (const auto& item : items) {
    QAction* action = menu->addAction(item.label);
    action->setEnabled(item.enabled);
    connect(action, &QAction::triggered, this, [this, target = item.target] { openSheet(target); });
  }
}

void APIKeysSettingsTab::openSheet(const APIKeysSettingsViewModel::SheetTarget& target) {
  if (sheet_) return;  // one editor at a time
  // The pointer is a QPointer: it turns null when the sheet is deleted, and that is what lets the
  // next sheet open.
  sheet_ = sheetFactory_(target, this);
  if (!sheet_) return;
  // Closing must delete the sheet, or sheet_ would stay set and block every later editor.
  sheet_->setAttribute(Qt::WA_DeleteOnClose);
  // An edit may have entered a secret the keyring had lost.
  connect(sheet_, &QDialog::finished, model_, &APIKeysSettingsViewModel::reload);
  // open() returns at once and makes the sheet modal to its window, so the result arrives through
  // finished, after a cancel as well as after a save.
  sheet_->open();
}

void APIKeysSettingsTab::confirmRemoval(const CredentialStore::CredentialPtr& record) {
  // A record without a name shows as an empty text in the message.
  showConfirmation(window(), localized(QStringLiteral("settings.apiKeys.removeCredentialConfirmTitle")),
                   localizedFormat(QStringLiteral("settings.apiKeys.removeCredentialConfirmMessage %@"),
                                   {record->name().value_or(QString())}),
                   localized(QStringLiteral("settings.apiKeys.remove")), true, [model = QPointer(model_), record] {
                     // The answer may come after the tab and its model are gone, so the model is
                     // held by a QPointer and tested here. The record is held by value, which
                     // keeps it alive until then.
                     if (model) model->remove(record);
                   });
}

}  // namespace pellworth
