/*
 * Runs the sheet that creates or edits a smart collection, moving between a page of domain tiles
 * and a page of rules. State lives in the view model: controls write user edits to it, and its
 * signals come back through showPage, rebuildRows, updatePlaceholder, updateCount and updateIcon,
 * which redraw from the model. Both pages are built on demand, so these update methods return
 * early while the rules page does not exist, and showPage calls them once it does. Saving first
 * makes the rule rows settle their typed text, then closes the sheet if the model reports no
 * failure.
 */
#include "Views/SmartCollections/SmartCollectionEditorView.h"

#include "AppSymbol.h"
#include "Concurrency/ServiceThreads.h"
#include "FieldNote.h"
#include "Localization.h"
#include "Model/PersistenceController.h"
#include "Model/SmartCollection.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "PlatformAdjustments.h"
#include "SmartCollections/FilterDomainRegistry.h"
#include "SmartCollections/SmartCollectionName.h"
#include "ViewModels/SmartCollections/SmartCollectionEditorViewModel.h"
#include "Views/Identify/IdentifyMinifigPickerView.h"
#include "Views/Identify/IdentifyPartPickerView.h"
#include "Views/Shell/MainWindow.h"
#include "Views/SmartCollections/ConditionRowView.h"
#include "Views/SmartCollections/DomainSelectorView.h"
#include "Views/SmartCollections/IconGrid.h"
#include "Views/SmartCollections/RuleValueEditor.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace pellworth {

namespace {

constexpr int kWidth = 600;
constexpr int kHeight = 450;
// Cells per row in the icon menu; makeIconGrid derives both row and column from it.
constexpr int kIconColumns = 8;

QFrame* divider() {
  auto* line = new QFrame;
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

QLabel* secondaryLabel(const QString& key) {
  auto* label = new QLabel(localized(key));
  setSecondaryForeground(label);
  return label;
}

// Builds a drop-down from pairs of localization key and stored value. The value travels as item
// data, so callers read itemData and do not depend on the translated text. If no choice carries
// the current value, findData gives -1 and the box starts with nothing selected.
QComboBox* choicePicker(const QList<std::pair<const char*, const char*>>& choices, const QString& current) {
  auto* picker = new QComboBox;
  picker->setFixedWidth(100);
  for (const auto& [key, value] : choices)
    picker->addItem(localized(QString::fromLatin1(key)), QString::fromLatin1(value));
  picker->setCurrentIndex(picker->findData(current));
  return picker;
}

}  // namespace

// The list is built on the first call and kept in a function-local static, so the returned
// reference stays valid for later callers. The order here is the order of the cells in the icon
// menu.
const QStringList& SmartCollectionEditorView::availableIcons() {
  static const QStringList icons = [] {
    QStringList names;
    // The app's own symbols come first under an "ic." prefix, which sets them apart from the plain
    // symbol names appended below.
    for (AppSymbol symbol : allCases<AppSymbol>()) names.append(QStringLiteral("ic.") + rawValue(symbol));
    names << QStringLiteral("folder.badge.gearshape") << QStringLiteral("folder") << QStringLiteral("folder.fill")
          << QStringLiteral("rectangle.grid.1x3.fill") << QStringLiteral("square.grid.2x2")
          << QStringLiteral("square.grid.2x2.fill") << QStringLiteral("tray.2") << QStringLiteral("tag")
          << QStringLiteral("tag.fill") << QStringLiteral("bookmark") << QStringLiteral("bookmark.fill")
          << QStringLiteral("flag") << QStringLiteral("flag.fill") << QStringLiteral("checklist")
          << QStringLiteral("list.bullet") << QStringLiteral("line.3.horizontal.decrease.circle")
          << QStringLiteral("star") << QStringLiteral("star.fill") << QStringLiteral("heart")
          << QStringLiteral("heart.fill") << QStringLiteral("bolt") << QStringLiteral("bolt.fill")
          << QStringLiteral("checkmark.circle") << QStringLiteral("checkmark.seal") << QStringLiteral("clock")
          << QStringLiteral("clock.fill") << QStringLiteral("calendar") << QStringLiteral("hourglass")
          << QStringLiteral("cube") << QStringLiteral("cube.fill") << QStringLiteral("shippingbox")
          << QStringLiteral("gift") << QStringLiteral("cart") << QStringLiteral("wrench") << QStringLiteral("gearshape")
          << QStringLiteral("hammer") << QStringLiteral("screwdriver") << QStringLiteral("building.2")
          << QStringLiteral("house") << QStringLiteral("house.fill") << QStringLiteral("paperplane")
          << QStringLiteral("car") << QStringLiteral("car.fill") << QStringLiteral("bus") << QStringLiteral("truck.box")
          << QStringLiteral("truck.box.fill") << QStringLiteral("airplane") << QStringLiteral("ferry")
          << QStringLiteral("ferry.fill") << QStringLiteral("sailboat") << QStringLiteral("sailboat.fill")
          << QStringLiteral("bicycle") << QStringLiteral("fuelpump") << QStringLiteral("engine.combustion")
          << QStringLiteral("train.side.front.car") << QStringLiteral("tram.fill") << QStringLiteral("globe")
          << QStringLiteral("globe.americas") << QStringLiteral("moon") << QStringLiteral("moon.stars")
          << QStringLiteral("sun.max") << QStringLiteral("cloud") << QStringLiteral("snowflake")
          << QStringLiteral("leaf") << QStringLiteral("tree") << QStringLiteral("mountain.2")
          << QStringLiteral("water.waves") << QStringLiteral("flame") << QStringLiteral("person.2")
          << QStringLiteral("person.2.fill") << QStringLiteral("person.crop.rectangle")
          << QStringLiteral("figure.stand") << QStringLiteral("figure.walk") << QStringLiteral("figure.run")
          << QStringLiteral("trophy") << QStringLiteral("gamecontroller") << QStringLiteral("sparkles")
          << QStringLiteral("shield") << QStringLiteral("shield.fill") << QStringLiteral("crown")
          << QStringLiteral("crown.fill") << QStringLiteral("wand.and.stars") << QStringLiteral("theatermasks")
          << QStringLiteral("die.face.5") << QStringLiteral("chart.bar") << QStringLiteral("chart.line.uptrend.xyaxis")
          << QStringLiteral("chart.pie") << QStringLiteral("books.vertical") << QStringLiteral("books.vertical.fill")
          << QStringLiteral("book.closed") << QStringLiteral("lightbulb") << QStringLiteral("camera")
          << QStringLiteral("paintbrush") << QStringLiteral("music.note") << QStringLiteral("cross.circle")
          << QStringLiteral("atom") << QStringLiteral("scope");
    return names;
  }();
  return icons;
}

// Creates the sheet for an existing collection when an ID is given, otherwise for a new one.
// Callers must check for nullptr, which is returned when the ID no longer resolves to a smart
// collection; nothing has been allocated by then.
SmartCollectionEditorView* SmartCollectionEditorView::make(QWidget* parent, const std::optional<ObjectID>& collection) {
  PersistenceController& persistence = PersistenceController::shared();
  ManagedObjectContext& context = persistence.viewContext();
  SmartCollectionEditorViewModel* model = nullptr;
  if (collection) {
    // The cast also yields null for an object of another type, so one test covers both a missing
    // record and a wrong one.
    const auto record = std::dynamic_pointer_cast<SmartCollection>(context.objectIfExists(*collection));
    if (!record) return nullptr;
    model = new SmartCollectionEditorViewModel(*record, SmartCollectionEditorViewModel::storeCounter(persistence));
  } else {
    model = new SmartCollectionEditorViewModel(SmartCollectionEditorViewModel::storeCounter(persistence));
  }
  auto* sheet = new SmartCollectionEditorView(model, context, RebrickableCatalog::shared(), parent);
  // The sheet deletes itself on close, so a caller must not keep the pointer past that or delete
  // it too.
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  return sheet;
}

// Takes ownership of the model. The page stack and the signal connections are set up before the
// closing showPage call, which needs the stack to add the first page to.
SmartCollectionEditorView::SmartCollectionEditorView(SmartCollectionEditorViewModel* model,
                                                     ManagedObjectContext& context,
                                                     std::shared_ptr<RebrickableCatalog> catalog, QWidget* parent)
    : QDialog(parent), model_(model), context_(context), catalog_(std::move(catalog)) {
  // The model arrives without a parent; adopting it here ties its lifetime to the sheet, whose
  // slots and lambdas use it freely.
  model_->setParent(this);
  setWindowModality(Qt::WindowModal);
  setWindowTitle(localized(model_->editingObjectID() ? QStringLiteral("smartCollection.editor.editTitle")
                                                     : QStringLiteral("smartCollection.domainSelector.title")));
  setFixedSize(kWidth, kHeight);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Each page is made when it is first shown: a new collection opens on the domain tiles, an
  // edited one on the rules, and most sheets never show the other page.
  pages_ = new QStackedWidget;
  layout->addWidget(pages_);

  // Both of these signals may lead to showPage for a single choice of domain. That is harmless,
  // because it builds a page once and otherwise refreshes what is there.
  connect(model_, &SmartCollectionEditorViewModel::showDomainSelectorChanged, this,
          &SmartCollectionEditorView::showPage);
  connect(model_, &SmartCollectionEditorViewModel::domainChanged, this, &SmartCollectionEditorView::showPage);
  connect(model_, &SmartCollectionEditorViewModel::conditionsReset, this, &SmartCollectionEditorView::rebuildRows);
  // Editing one rule refreshes just the suggested name. Rebuilding the rows here instead would
  // destroy the control the user is typing in.
  connect(model_, &SmartCollectionEditorViewModel::conditionEdited, this,
          &SmartCollectionEditorView::updatePlaceholder);
  connect(model_, &SmartCollectionEditorViewModel::liveMatchCountChanged, this,
          &SmartCollectionEditorView::updateCount);
  connect(model_, &SmartCollectionEditorViewModel::iconChanged, this, &SmartCollectionEditorView::updateIcon);
  showPage();
}

DomainSelectorView* SmartCollectionEditorView::makeDomainSelector() {
  auto* selector = new DomainSelectorView(pages_);
  // The choice goes to the model alone. The switch to the rules page follows from the model's
  // signals, which run showPage.
  connect(selector, &DomainSelectorView::domainSelected, this,
          [this](const FilterDomain* domain) { model_->selectDomain(*domain); });
  connect(selector, &DomainSelectorView::cancelRequested, this, &QDialog::reject);
  return selector;
}

// Builds the rules page and fills the member pointers to its widgets. The caller assigns editor_
// after this returns, so the update methods ignore signals until the widgets they touch exist. The
// rules area, the match count and the icon are left blank here for showPage to fill.
QWidget* SmartCollectionEditorView::makeEditor() {
  auto* editor = new QWidget(pages_);
  auto* layout = new QVBoxLayout(editor);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* scroll = new QScrollArea;
  setUpPageScroll(scroll);
  auto* content = new QWidget;
  auto* rows = new QVBoxLayout(content);
  rows->setContentsMargins(20, 20, 20, 20);
  rows->setSpacing(16);
  rows->addWidget(makeNameRow());
  domainLabel_ = new QLabel;
  domainLabel_->setObjectName(QStringLiteral("domainRow"));
  rows->addWidget(domainLabel_);
  warningLabel_ = new QLabel(model_->loadWarning());
  warningLabel_->setWordWrap(true);
  warningLabel_->setStyleSheet(QStringLiteral("color: #c25400;"));
  warningLabel_->setVisible(!model_->loadWarning().isEmpty());
  rows->addWidget(warningLabel_);
  rows->addWidget(divider());

  auto* box = new QGroupBox;
  auto* boxLayout = new QVBoxLayout(box);
  boxLayout->setSpacing(10);
  // Rule rows get a layout of their own, so rebuildRows can empty it completely without removing
  // the row of add buttons below.
  rowsLayout_ = new QVBoxLayout;
  rowsLayout_->setSpacing(10);
  boxLayout->addLayout(rowsLayout_);
  auto* addRow = new QHBoxLayout;
  addRow->setSpacing(8);
  auto addButton = [&](const char* icon, const char* key, const char* name, auto action) {
    auto* button = new QPushButton(iconImage(QString::fromLatin1(icon)), localized(QString::fromLatin1(key)));
    button->setObjectName(QString::fromLatin1(name));
    // Push buttons in a dialog are auto-default unless told otherwise, and a focused one would
    // then take Return away from OK.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, action);
    addRow->addWidget(button);
    return button;
  };
  addButton("plus.circle.fill", "smartCollection.editor.addCondition", "addCondition",
            [this] { model_->addCondition(); });
  const auto addFilter = [this](const RebrickableCatalog::IdentifyPartFilter& filter) {
    model_->addInventoryFilter(filter);
  };
  // The lambda holds its own copy of the shared pointer, so a picker that keeps this source also
  // keeps the catalog alive. The inner name shadows the outer one.
  const CatalogSource catalog = [catalog = catalog_] { return catalog; };
  // Captures addFilter and catalog by value, because the click comes long after this method's
  // locals are gone.
  addPartButton_ = addButton("ic.brick.fill", "smartCollection.editor.addPart", "addPart",
                             [=, this] { presentPicker(new IdentifyPartPickerView(addFilter, catalog, this)); });
  addMinifigButton_ = addButton("ic.minifig.fill", "smartCollection.editor.addMinifig", "addMinifig",
                                [=, this] { presentPicker(new IdentifyMinifigPickerView(addFilter, catalog, this)); });
  addRow->addStretch(1);
  boxLayout->addLayout(addRow);
  rows->addWidget(box);
  rows->addWidget(makeDisplayRow());
  rows->addStretch(1);
  scroll->setWidget(content);
  // The footer is added outside the scroll area, so the match count, errors and buttons stay in
  // view however long the list of rules grows.
  layout->addWidget(scroll, 1);
  layout->addWidget(divider());
  layout->addWidget(makeFooter());
  return editor;
}

QWidget* SmartCollectionEditorView::makeNameRow() {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new QLabel(localized(QStringLiteral("smartCollection.editor.name"))));
  iconButton_ = new QToolButton;
  iconButton_->setObjectName(QStringLiteral("iconButton"));
  iconButton_->setFixedSize(40, 32);
  iconButton_->setIconSize(QSize(22, 22));
  iconButton_->setPopupMode(QToolButton::InstantPopup);
  iconButton_->setToolTip(localized(QStringLiteral("smartCollection.editor.chooseIcon")));
  iconButton_->setAccessibleName(iconButton_->toolTip());
  iconButton_->setStyleSheet(
      QStringLiteral("QToolButton#iconButton { background: %1; border: 1px solid %2; border-radius: 6px; }"
                     "QToolButton#iconButton::menu-indicator { image: none; }")
          .arg(platformControlBackground().name(), platformSeparator().name()));
  // The hundred cells of the grid are made when the menu first opens, not with the sheet.
  auto* menu = new QMenu(iconButton_);
  // Runs on each opening, but the grid is made just while the menu has no actions, which is the
  // first time.
  connect(menu, &QMenu::aboutToShow, this, [this, menu] {
    if (menu->actions().isEmpty()) {
      auto* grid = new QWidgetAction(menu);
      grid->setDefaultWidget(makeIconGrid());
      // Adding the action places the grid inside the menu. updateIcon and the focus step below
      // look for their widgets among the menu's children, so both must come after this.
      menu->addAction(grid);
      updateIcon();
    }
    // Once the menu shows, which gives the keyboard to itself first.
    postToMainThread(menu, [menu] {
      if (auto* grid = menu->findChild<IconGrid*>()) grid->focusChosenCell();
    });
  });
  iconButton_->setMenu(menu);
  layout->addWidget(iconButton_);
  nameField_ = new QLineEdit(model_->name());
  nameField_->setMaxLength(int(SmartCollectionName::kMaxLength));
  // textEdited fires for typing and not for setText, so the model's name changes through the
  // user's input alone. An untouched field leaves the automatic title showing as its placeholder.
  connect(nameField_, &QLineEdit::textEdited, model_, &SmartCollectionEditorViewModel::setName);
  layout->addWidget(nameField_, 1);
  return row;
}

// Makes one checkable cell per available icon. The name is stored as the "iconName" property,
// which updateIcon compares with the model's icon to decide which cell is checked; the two must
// use the same property name.
QWidget* SmartCollectionEditorView::makeIconGrid() {
  auto* grid = new IconGrid;
  auto* layout = new QGridLayout(grid);
  layout->setContentsMargins(12, 12, 12, 12);
  layout->setVerticalSpacing(8);
  const QStringList& icons = availableIcons();
  for (qsizetype i = 0; i < icons.size(); ++i) {
    auto* cell = new QToolButton;
    cell->setAutoRaise(true);
    cell->setCheckable(true);
    cell->setFixedSize(36, 32);
    cell->setIconSize(QSize(20, 20));
    cell->setIcon(iconImage(icons[i]));
    cell->setToolTip(icons[i]);
    cell->setProperty("iconName", icons[i]);
    // The name is copied into the lambda, so the handler depends on neither the loop index nor the
    // list.
    connect(cell, &QToolButton::clicked, this, [this, name = icons[i]] {
      model_->setIcon(name);
      // A cell unchecks itself when the chosen icon is pressed again, which changes no icon.
      updateIcon();
      iconButton_->menu()->close();
    });
    // Fills the grid row by row: with 8 columns, index 7 ends row 0 at column 7, and index 10
    // lands in row 1, column 2.
    layout->addWidget(cell, int(i / kIconColumns), int(i % kIconColumns));
    grid->addCell(cell);
  }
  return grid;
}

QWidget* SmartCollectionEditorView::makeDisplayRow() {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(16);
  auto* display = new QHBoxLayout;
  display->setSpacing(4);
  display->addWidget(secondaryLabel(QStringLiteral("smartCollection.editor.displayAs")));
  displayPicker_ = choicePicker({{"smartCollection.display.list", "list"}, {"smartCollection.display.grid", "grid"}},
                                model_->displayMode());
  // activated reports a choice made by the user, not a change of index made in code, so setting up
  // the picker writes nothing back to the model.
  connect(displayPicker_, &QComboBox::activated, this,
          [this](int index) { model_->setDisplayMode(displayPicker_->itemData(index).toString()); });
  display->addWidget(displayPicker_);
  layout->addLayout(display);

  auto* sort = new QHBoxLayout;
  sort->setSpacing(4);
  sort->addWidget(secondaryLabel(QStringLiteral("smartCollection.editor.sortBy")));
  sortPicker_ = choicePicker({{"smartCollection.sort.name", "name"},
                              {"smartCollection.sort.year", "year"},
                              {"smartCollection.sort.dateAdded", "dateAdded"}},
                             model_->sortColumn());
  connect(sortPicker_, &QComboBox::activated, this,
          [this](int index) { model_->setSortColumn(sortPicker_->itemData(index).toString()); });
  sort->addWidget(sortPicker_);
  sortDirection_ = new QToolButton;
  // Reads the direction from the model and captures nothing but the sheet, since it outlives this
  // method as a slot. The direct call below sets the first state, before a signal has come.
  const auto showDirection = [this] {
    const bool ascending = model_->sortAscending();
    sortDirection_->setIcon(iconImage(ascending ? QStringLiteral("arrow.up") : QStringLiteral("arrow.down")));
    // A tool button shows its icon by default and falls back to its text when the icon is null, so
    // the arrow character still tells the direction then.
    sortDirection_->setText(ascending ? QStringLiteral("\u2191") : QStringLiteral("\u2193"));
    sortDirection_->setToolTip(localized(ascending ? QStringLiteral("smartCollection.editor.sortAscending")
                                                   : QStringLiteral("smartCollection.editor.sortDescending")));
    sortDirection_->setAccessibleName(sortDirection_->toolTip());
  };
  // The click flips the model's value and leaves the button alone; its look changes when
  // displayChanged runs showDirection.
  connect(sortDirection_, &QToolButton::clicked, this, [this] { model_->setSortAscending(!model_->sortAscending()); });
  connect(model_, &SmartCollectionEditorViewModel::displayChanged, this, showDirection);
  showDirection();
  sort->addWidget(sortDirection_);
  layout->addLayout(sort);
  layout->addStretch(1);
  return row;
}

// Builds the match count, the save error and the two buttons. The error label stays hidden until
// save has a failure to show.
QWidget* SmartCollectionEditorView::makeFooter() {
  auto* footer = new QWidget;
  auto* layout = new QHBoxLayout(footer);
  countLabel_ = new QLabel;
  countLabel_->setObjectName(QStringLiteral("matchCount"));
  layout->addWidget(countLabel_);
  errorLabel_ = new QLabel;
  errorLabel_->setObjectName(QStringLiteral("saveError"));
  errorLabel_->setWordWrap(true);
  errorLabel_->setStyleSheet(QStringLiteral("color: #d70015;"));
  errorLabel_->hide();
  layout->addWidget(errorLabel_, 1);
  layout->addStretch(0);
  auto* cancel = new QPushButton(localized(QStringLiteral("smartCollection.editor.cancel")));
  // Escape is the sheet's own (QDialog's), which sees only a key that an open list or field left:
  // a button's Escape shortcut is matched before an open drop-down sees the key.
  cancel->setAutoDefault(false);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  layout->addWidget(cancel);
  okButton_ = new QPushButton(localized(QStringLiteral("general.ok")));
  okButton_->setDefault(true);
  connect(okButton_, &QPushButton::clicked, this, &SmartCollectionEditorView::save);
  layout->addWidget(okButton_);
  return footer;
}

// Brings the page stack in line with the model, building the wanted page on first use. It serves
// both as the last step of construction and as the slot for domain changes, so it must bear being
// called repeatedly.
void SmartCollectionEditorView::showPage() {
  if (model_->showDomainSelector()) {
    // The pointer doubles as the mark that the page exists, so going back to the tiles shows the
    // same widget again.
    if (!domainSelector_) pages_->addWidget(domainSelector_ = makeDomainSelector());
    pages_->setCurrentWidget(domainSelector_);
    return;
  }
  if (!editor_) {
    pages_->addWidget(editor_ = makeEditor());
    // These three calls catch up with signals that were dropped while editor_ was null. They must
    // follow the assignment above, or their own guards would make them return at once.
    rebuildRows();
    updateCount();
    updateIcon();
  }
  pages_->setCurrentWidget(editor_);
  const FilterDomain* domain = model_->selectedDomain();
  // The domain line, written as group > domain, appears for a new collection with a chosen domain.
  // It is hidden when editing and when the model has no domain, which also keeps the null pointer
  // from being read.
  const bool showsDomain = domain && !model_->editingObjectID();
  domainLabel_->setVisible(showsDomain);
  if (showsDomain)
    domainLabel_->setText(DomainGroups::displayName(domain->group()) + QStringLiteral(" > ") + domain->displayName());
  // Visibility is set on each pass rather than once at construction, because choosing another
  // domain can change whether inventory filters apply.
  addPartButton_->setVisible(model_->supportsInventoryFilters());
  addMinifigButton_->setVisible(model_->supportsInventoryFilters());
  setWindowTitle(localized(model_->editingObjectID() ? QStringLiteral("smartCollection.editor.editTitle")
                                                     : QStringLiteral("smartCollection.domainSelector.title")));
  // Typing names the collection at once, as the sheet opens or the domain is chosen, and
  // Return presses OK whatever button of the tiles' page had the keyboard.
  nameField_->setFocus(Qt::OtherFocusReason);
  okButton_->setDefault(true);
}

// The picker closes itself after handing its filter to the rules; it dies with the sheet.
void SmartCollectionEditorView::presentPicker(QDialog* picker) {
  picker->setAttribute(Qt::WA_DeleteOnClose);
  // open() returns immediately and leaves the picker window-modal, so the chosen filter arrives
  // later through the addFilter callback and not as a result here.
  picker->open();
}

// Collects the live rule rows in display order, reading the layout itself so no second list has to
// be kept in step. The result is empty before the rules page is built.
QList<ConditionRowView*> SmartCollectionEditorView::rows() const {
  QList<ConditionRowView*> found;
  if (!rowsLayout_) return found;
  for (int i = 0; i < rowsLayout_->count(); ++i)
    if (auto* row = qobject_cast<ConditionRowView*>(rowsLayout_->itemAt(i)->widget())) found.append(row);
  return found;
}

// Replaces the rule rows with new ones made from the model's conditions. Anything held in a row
// but not yet passed to the model is lost, so this belongs to resets of the whole list and not to
// single edits.
void SmartCollectionEditorView::rebuildRows() {
  if (!editor_) return;
  // takeAt hands over the layout item, which must be deleted here. Deleting the item does not
  // delete its widget, hence the separate handling.
  while (QLayoutItem* item = rowsLayout_->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      // Deletion is deferred because a row may still be on the call stack, when its own signal led
      // to this rebuild. Hiding it first keeps the old row from showing next to its replacement
      // until the event loop deletes it.
      widget->hide();
      widget->deleteLater();
    }
    delete item;
  }
  const QList<FilterField> fields = model_->fields();
  for (const FilterCondition& rule : model_->conditions()) {
    auto* row = new ConditionRowView(rule, fields, catalog_, true);
    // The ID is copied because the loop's reference to the rule must not be relied on once the
    // model's list changes.
    const QUuid id = rule.id;
    // The row pointer is safe to capture: the row is the sender, so the connection ends when the
    // row is destroyed.
    connect(row, &ConditionRowView::changed, this, [this, row] {
      model_->updateCondition(row->condition());
      model_->scheduleCount();
    });
    connect(row, &ConditionRowView::removeRequested, this, [this, id] {
      // Looks up the position at the time of the click, since positions shift: once the first of
      // three rules is removed, the third moves from index 2 to 1. The loop returns right after
      // the removal, as the list it walks has then changed. An ID no longer in the list does
      // nothing.
      const auto& rules = model_->conditions();
      for (qsizetype i = 0; i < rules.size(); ++i) {
        if (rules[i].id == id) {
          model_->removeCondition(i);
          return;
        }
      }
    });
    rowsLayout_->addWidget(row);
  }
  updatePlaceholder();
}

// Shows the title the model derives as the name field's placeholder, or a generic prompt when that
// title is empty. Text typed by the user is untouched.
void SmartCollectionEditorView::updatePlaceholder() {
  if (!editor_) return;
  const QString title = model_->automaticTitle();
  nameField_->setPlaceholderText(title.isEmpty() ? localized(QStringLiteral("smartCollection.editor.namePlaceholder"))
                                                 : title);
}

// Shows one of three states: failed, still counting, or a number. Failure is tested first, so it
// wins whatever the count holds. Each branch sets text, colour and weight, because the label is
// reused and would otherwise keep the look of the previous state.
void SmartCollectionEditorView::updateCount() {
  if (!editor_) return;
  const std::optional<int> count = model_->liveMatchCount();
  QFont font = countLabel_->font();
  if (model_->countFailed()) {
    countLabel_->setText(QStringLiteral("\u26a0 ") + localized(QStringLiteral("smartCollection.editor.countFailed")));
    countLabel_->setStyleSheet(QStringLiteral("color: #c25400;"));
    font.setWeight(QFont::Medium);
  } else if (!count) {
    countLabel_->setText(localized(QStringLiteral("smartCollection.editor.counting")));
    countLabel_->setStyleSheet(QString());
    font.setWeight(QFont::Normal);
  } else {
    const QString text = localizedFormat(model_->matchCountKey(), {qint64(*count)});
    // Zero matches is a valid count but gets the warning look: 0 puts the sign before the text, in
    // colour and medium weight, while 5 gives the plain text.
    countLabel_->setText(*count == 0 ? QStringLiteral("\u26a0 ") + text : text);
    countLabel_->setStyleSheet(*count == 0 ? QStringLiteral("color: #c25400;") : QString());
    font.setWeight(*count == 0 ? QFont::Medium : QFont::Normal);
  }
  countLabel_->setFont(font);
}

// Puts the model's icon on the button and checks the matching cell. Until the menu has first
// opened there are no cells, so the loop does nothing; the menu handler calls this again after
// making them.
void SmartCollectionEditorView::updateIcon() {
  if (!editor_) return;
  iconButton_->setIcon(iconImage(model_->icon()));
  if (QMenu* menu = iconButton_->menu()) {
    // setChecked does not emit clicked, so syncing the cells cannot loop back into setIcon.
    for (auto* cell : menu->findChildren<QToolButton*>())
      cell->setChecked(cell->property("iconName").toString() == model_->icon());
  }
}

// Settles the rows from top to bottom and stops at the first whose typed text is refused, leaving
// the sheet open with nothing saved. Rows without a value editor are skipped.
void SmartCollectionEditorView::save() {
  // A rule is stored only with the value its row shows.
  for (ConditionRowView* row : rows())
    if (row->valueEditor() && !row->valueEditor()->takeTypedText()) return;
  // A returned text means the save failed: it is shown in the footer and the sheet stays open for
  // another try. An empty optional means success.
  if (const std::optional<QString> failure = model_->saveAndAnnounce(context_, MainWindow::sceneIDOf(this))) {
    errorLabel_->setText(localizedFormat(QStringLiteral("smartCollection.editor.saveFailed %@"), {*failure}));
    errorLabel_->show();
    return;
  }
  accept();
}

// An Escape over a refusal note shown under a field the keyboard has left takes the note back
// first; the next one is the Cancel.
void SmartCollectionEditorView::keyPressEvent(QKeyEvent* event) {
  // Accepting the event and returning keeps the key from QDialog, whose own handling of Escape
  // would reject the sheet.
  if (FieldNote::clearedInWindowByEscape(this, event)) return event->accept();
  QDialog::keyPressEvent(event);
}

// Counting starts when the sheet is shown and not in the constructor. A sheet that opens on the
// domain tiles skips it, having no match count on view.
void SmartCollectionEditorView::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!model_->showDomainSelector()) model_->scheduleCount();
}

// QDialog's accept and reject both end here, so the count is cancelled on either way out, and
// before the base class closes the sheet and sets off its deletion.
void SmartCollectionEditorView::done(int result) {
  model_->cancelCount();
  QDialog::done(result);
}

}  // namespace pellworth
