/*
 * Builds the form once, section by section, and then keeps it in step with the model through
 * showCriteria for the controls and showCandidates for the results. A control's handler writes its
 * criterion to the model, and the model's signals bring the new state back to the widgets. The
 * name, the answers and the exact-count box first compare with the model, so a value that is
 * already there starts no further query. The sizes differ: their text lives in the fields and the
 * model holds only the numbers read from it, so a change of shape has to clear and read the fields
 * again.
 */
#include "Views/Identify/IdentifyPieceView.h"

#include "AppSymbol.h"
#include "ButtonGridKeys.h"
#include "FieldNote.h"
#include "Identify/IdentifyLabels.h"
#include "Localization.h"
#include "PlatformAdjustments.h"
#include "ViewModels/Identify/IdentifyPieceViewModel.h"
#include "Views/Identify/AdaptiveGridLayout.h"
#include "Views/Identify/ColorGroupChipGrid.h"
#include "Views/Identify/IdentifyCandidatesSection.h"
#include "Views/Identify/IdentifyPieceResultSheet.h"
#include "Views/Identify/IdentifySection.h"
#include "Views/Identify/IdentifyShapeChip.h"
#include "Views/Identify/IdentifyStyle.h"
#include "Views/Identify/IdentifyViewStyle.h"
#include "Views/Identify/TriStateChipRow.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace pellworth {

namespace {

QString text(const char* key) { return localized(QString::fromLatin1(key)); }

QLabel* note(const char* key, TextStyle style) {
  QLabel* label = IdentifyStyle::secondaryLabel(text(key), IdentifyViewStyle::smallTextFont(style));
  label->setWordWrap(true);
  return label;
}

IdentifySection* section(const char* titleKey, int spacing) {
  return new IdentifySection(QString::fromLatin1(titleKey), spacing);
}

// "a, b or c" of the texts of `keys`.
QString alternatives(const QStringList& keys) {
  // Needs at least one key, since constFirst() does not check; tooManyText returns before calling
  // this with an empty list.
  QString joined = localized(keys.constFirst());
  for (qsizetype i = 1; i < keys.size(); ++i) {
    // With three keys, i = 1 takes the list pattern and i = 2 the last one, which gives "a, b or
    // c". With two keys only the last pattern runs, and a single key is returned as it is.
    const QString key = i + 1 < keys.size() ? QStringLiteral("identifyPiece.candidates.add.list %@ %@")
                                            : QStringLiteral("identifyPiece.candidates.add.last %@ %@");
    joined = localizedFormat(key, {joined, localized(keys[i])});
  }
  return joined;
}

}  // namespace

IdentifyPieceView::IdentifyPieceView(IdentifyPieceViewModel* model, QWidget* parent, ImageCacheService* images)
    : QWidget(parent), model_(model), images_(images) {
  setWindowTitle(text("identifyPiece.title"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea;
  setUpPageScroll(scroll);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  outer->addWidget(scroll);

  // One column of at most 720 points, centred in the window.
  auto* page = new QWidget;
  auto* centring = new QHBoxLayout(page);
  centring->setContentsMargins(16, 16, 16, 16);
  auto* column = new QWidget;
  column->setMaximumWidth(720);
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(20);
  // The side stretches have factor 0 and the column 1, so the column grows first, and the sides
  // share only what is left once it has reached its maximum width.
  centring->addStretch(0);
  centring->addWidget(column, 1);
  centring->addStretch(0);
  // All sections must be built before the first showCriteria and showCandidates below, which use
  // their widgets without testing for null. makeColors must also stay ahead of makeTraits, because
  // both append to answerRows_.
  layout->addWidget(makeIntro());
  layout->addWidget(makeColors());
  layout->addWidget(makeShapes());
  layout->addWidget(makeDimensions());
  layout->addWidget(makeTraits());
  layout->addWidget(makeName());
  layout->addWidget(makeCandidates());
  layout->addStretch(1);
  scroll->setWidget(page);

  connect(model_, &IdentifyPieceViewModel::criteriaChanged, this, &IdentifyPieceView::showCriteria);
  connect(model_, &IdentifyPieceViewModel::candidatesChanged, this, &IdentifyPieceView::showCandidates);
  connect(model_, &IdentifyPieceViewModel::candidateCountChanged, this, &IdentifyPieceView::showCandidates);
  connect(model_, &IdentifyPieceViewModel::loadingChanged, this, &IdentifyPieceView::showCandidates);
  // Recorded before the first showCriteria, so that a shape the model already holds does not count
  // as a change and have its sizes read from fields that are still empty.
  shownShape_ = model_->selectedShape();
  showCriteria();
  showCandidates();
}

QWidget* IdentifyPieceView::makeIntro() {
  auto* intro = new QWidget;
  auto* row = new QHBoxLayout(intro);
  row->setContentsMargins(0, 0, 0, 0);
  auto* title = new QLabel(text("identifyPiece.intro.title"));
  title->setFont(textStyleFont(TextStyle::title2, true));
  row->addWidget(title, 0, Qt::AlignBaseline);
  row->addStretch(1);
  clearFilters_ =
      new QPushButton(iconImage(QStringLiteral("arrow.counterclockwise")), text("identifyPiece.clearFilters"));
  clearFilters_->setFont(textStyleFont(TextStyle::caption));
  clearFilters_->setAutoDefault(false);
  // Every field empties, the sizes' too, so the form shows what an empty form shows.
  connect(clearFilters_, &QPushButton::clicked, this, [this] {
    // Clearing a field from code does not emit textEdited, so no sizes are committed here and the
    // model hears only of the reset.
    for (QLineEdit* field : axisFields_) clearAxisField(field);
    model_->reset();
  });
  row->addWidget(clearFilters_, 0, Qt::AlignBaseline);
  return intro;
}

QWidget* IdentifyPieceView::makeColors() {
  IdentifySection* box = section("identifyPiece.colors.title", 10);
  QVBoxLayout* content = box->body();
  colorChips_ = new ColorGroupChipGrid([this](ColorGroup group) { model_->toggleColorGroup(group); });
  content->addWidget(colorChips_);
  content->addWidget(IdentifyViewStyle::divider());
  content->addWidget(answerRow("identifyPiece.colors.transparent", &IdentifyPieceViewModel::transparent,
                               &IdentifyPieceViewModel::setTransparent));
  return box;
}

QWidget* IdentifyPieceView::makeShapes() {
  IdentifySection* box = section("identifyPiece.shape.title", 10);
  QVBoxLayout* content = box->body();
  auto* grid = new QWidget;
  auto* layout = new AdaptiveGridLayout(110, 6, 6, grid);
  layout->setColumnsFitContent(true);
  // The chips are appended in the order of allCases, which shapeChip and showCriteria rely on to
  // match a chip to its shape by index.
  for (ShapeFamily shape : allCases<ShapeFamily>()) {
    auto* chip = new IdentifyShapeChip(identifyLabel(shape), iconImage(systemImage(shape)));
    // The chosen shape's chip clears the shape.
    connect(chip, &IdentifyShapeChip::clicked, this, [this, shape] {
      model_->selectShape(model_->selectedShape() == shape ? std::nullopt : std::optional(shape));
    });
    layout->addWidget(chip);
    shapeChips_.append(chip);
  }
  new ButtonGridKeys({shapeChips_.begin(), shapeChips_.end()});
  content->addWidget(grid);
  return box;
}

QWidget* IdentifyPieceView::makeDimensions() {
  auto* box = section("identifyPiece.dimensions.title", 10);
  dimensions_ = box;
  QVBoxLayout* content = box->body();
  QHBoxLayout* headingRow = box->header();
  headingRow->addStretch(1);
  exactAxisCount_ = new QCheckBox(text("identifyPiece.dimensions.exactAxisCount"));
  exactAxisCount_->setFont(textStyleFont(TextStyle::caption));
  exactAxisCount_->setToolTip(text("identifyPiece.dimensions.exactAxisCount.help"));
  // Listens to clicked, not toggled: the setChecked call in showCriteria emits only toggled, so
  // showing the model's value does not come back here as an edit.
  connect(exactAxisCount_, &QCheckBox::clicked, this, [this](bool exact) {
    if (exact == model_->dimensionExactAxisCount()) return;
    model_->setDimensionExactAxisCount(exact);
    model_->refresh();
  });
  headingRow->addWidget(exactAxisCount_);
  content->addWidget(note("identifyPiece.dimensions.help", TextStyle::caption));

  auto* fields = new QHBoxLayout;
  fields->setSpacing(6);
  // Three fields get two separators. Separator i stands just before field i + 1, and showCriteria
  // uses that to hide the two together.
  for (int axis = 0; axis < 3; ++axis) {
    if (axis > 0) {
      QLabel* separator =
          IdentifyStyle::secondaryLabel(text("identifyPiece.dimensions.separator"), IdentifyViewStyle::calloutFont());
      fields->addWidget(separator);
      axisSeparators_.append(separator);
    }
    auto* field = new QLineEdit;
    field->setAccessibleName(text("identifyPiece.dimensions.axisLabel"));
    field->setAlignment(Qt::AlignCenter);
    field->setFixedWidth(56);
    // Edits only: emptying the hidden fields when the shape changes reads nothing.
    connect(field, &QLineEdit::textEdited, this, &IdentifyPieceView::commitDimensionFields);
    fields->addWidget(field);
    axisFields_.append(field);
  }
  fields->addStretch(1);
  fields->addSpacing(12);
  clearDimensions_ = new QToolButton;
  clearDimensions_->setAutoRaise(true);
  clearDimensions_->setIcon(iconImage(QStringLiteral("xmark.circle.fill")));
  // Without an icon the button would be blank, so it falls back to a cross as text.
  if (clearDimensions_->icon().isNull()) clearDimensions_->setText(QStringLiteral("\u2715"));
  clearDimensions_->setToolTip(text("identifyPiece.dimensions.clear"));
  clearDimensions_->setAccessibleName(clearDimensions_->toolTip());
  connect(clearDimensions_, &QToolButton::clicked, this, &IdentifyPieceView::clearDimensionFields);
  fields->addWidget(clearDimensions_);
  content->addLayout(fields);
  return dimensions_;
}

QWidget* IdentifyPieceView::makeTraits() {
  IdentifySection* box = section("identifyPiece.attributes.title", 14);
  QVBoxLayout* content = box->body();
  using VM = IdentifyPieceViewModel;
  // The transparency row from makeColors already has index 0 in answerRows_, so technic gets 1 and
  // curved 2. showCriteria hides these two by number, so a row added or moved here means changing
  // the indexes there.
  content->addWidget(answerRow("identifyPiece.attributes.technic", &VM::technic, &VM::setTechnic));
  content->addWidget(answerRow("identifyPiece.attributes.curved", &VM::curved, &VM::setCurved));
  content->addWidget(answerRow("identifyPiece.attributes.sloped", &VM::sloped, &VM::setSloped));
  content->addWidget(answerRow("identifyPiece.attributes.studsOnTop", &VM::studsOnTop, &VM::setStudsOnTop));
  content->addWidget(answerRow("identifyPiece.attributes.studsOnSide", &VM::studsOnSide, &VM::setStudsOnSide));
  content->addWidget(answerRow("identifyPiece.attributes.studsOnBottom", &VM::studsOnBottom, &VM::setStudsOnBottom));
  // The faintest grey that still reads stands in for the tertiary style.
  content->addWidget(note("identifyPiece.attributes.studsApproxNote", TextStyle::caption2));
  return box;
}

QWidget* IdentifyPieceView::makeName() {
  IdentifySection* box = section("identifyPiece.name.title", 10);
  QVBoxLayout* content = box->body();
  nameField_ = new QLineEdit;
  nameField_->setPlaceholderText(text("identifyPiece.name.placeholder"));
  nameField_->setClearButtonEnabled(true);
  // This also fires for the setText in showCriteria. The text then equals the model's term, and
  // the comparison ends the round trip before another query.
  connect(nameField_, &QLineEdit::textChanged, this, [this](const QString& typed) {
    if (typed == model_->nameSearchTerm()) return;
    model_->setNameSearchTerm(typed);
    model_->refresh();
  });
  content->addWidget(nameField_);
  return box;
}

QWidget* IdentifyPieceView::makeCandidates() {
  candidates_ = new IdentifyCandidatesSection(
      {QStringLiteral("identifyPiece.candidates.title"), QStringLiteral("identifyPiece.candidates.count %lld"),
       QStringLiteral("identifyPiece.candidates.none"), QStringLiteral("identifyPiece.candidates.tooMany"),
       QStringLiteral("identifyPiece.candidates.moreThan %lld"), QStringLiteral("identifyPiece.candidates.cut %lld"),
       QStringLiteral("identifyPiece.candidates.cutMore")},
      nullptr, images_);
  // The index is a position in the model's list. It leads to the right part because showCandidates
  // makes the cards from that same list in the same order.
  connect(candidates_, &IdentifyCandidatesSection::cardPicked, this,
          [this](int index) { preview(model_->candidates().at(index)); });
  return candidates_;
}

// Takes the getter and setter as member pointers so that one handler serves all the yes/no rows.
// The row and its getter are appended together and must keep equal indexes, since showCriteria
// reads each row's value through the getter at the same place.
TriStateChipRow* IdentifyPieceView::answerRow(const char* captionKey,
                                              IdentifyTriState (IdentifyPieceViewModel::*get)() const,
                                              void (IdentifyPieceViewModel::*set)(IdentifyTriState)) {
  auto* row = new TriStateChipRow(text(captionKey), [this, get, set](IdentifyTriState answer) {
    // An answer equal to the model's is dropped, so it runs no query.
    if ((model_->*get)() == answer) return;
    (model_->*set)(answer);
    model_->refresh();
  });
  answerRows_.append(row);
  answerGetters_.append(get);
  return row;
}

// A shape missing from allCases has index -1, for which value() returns a null pointer instead of
// failing.
IdentifyShapeChip* IdentifyPieceView::shapeChip(ShapeFamily shape) const {
  return shapeChips_.value(allCases<ShapeFamily>().indexOf(shape));
}

std::optional<qint64> IdentifyPieceView::readAxis(const QString& typed) {
  // The whole text must match, so "2.5", "1 2" and the empty text are refused, and so are digits
  // other than 0 to 9. The sign is accepted without a range check: " +4 " reads as 4 and "-2" as
  // -2.
  static const QRegularExpression number(QRegularExpression::anchoredPattern(QStringLiteral("[+-]?[0-9]+")));
  qsizetype start = 0;
  qsizetype end = typed.size();
  const auto blank = [&](qsizetype i) { return typed[i] == QLatin1Char(' ') || typed[i] == QLatin1Char('\t'); };
  while (start < end && blank(start)) ++start;
  while (end > start && blank(end - 1)) --end;
  const QString trimmed = typed.mid(start, end - start);
  if (!number.match(trimmed).hasMatch()) return std::nullopt;
  // The pattern sets no limit on length, so a number beyond 64 bits, such as 9223372036854775808,
  // passes it and is caught only here.
  bool fits = false;
  const qint64 value = trimmed.toLongLong(&fits);
  return fits ? std::optional(value) : std::nullopt;
}

// A text that reads as no size is left out, and the field says so until it reads again.
void IdentifyPieceView::commitDimensionFields() {
  const int shown = dimensionAxisCount(model_->selectedShape());
  QList<qint64> axes;
  // Only the fields the shape uses are read, and the positions of the gaps are lost: "2", "" and
  // "3" in three shown fields give the list 2, 3.
  for (int axis = 0; axis < shown && axis < axisFields_.size(); ++axis) {
    QLineEdit* field = axisFields_[axis];
    const std::optional<qint64> value = readAxis(field->text());
    if (value) axes.append(*value);
    // A blank field is a size not given, not a mistake, so it loses its note just as a readable
    // one does. Text such as "abc" adds nothing to the list and gets the note.
    if (value || field->text().trimmed().isEmpty())
      FieldNote::clear(field);
    else
      FieldNote::show(field,
                      localizedFormat(QStringLiteral("numberField.notANumber.%@"), {field->locale().toString(2)}));
  }
  // Passed on even when empty, so that erasing the last size reaches the model too.
  model_->setDimensionAxes(axes);
}

// The note has to be removed by hand: clear() does not emit textEdited, so commitDimensionFields,
// which would otherwise remove it, does not run.
void IdentifyPieceView::clearAxisField(QLineEdit* field) {
  field->clear();
  FieldNote::clear(field);
}

// Empties the hidden fields as well, then sends one empty list instead of reading the fields back.
void IdentifyPieceView::clearDimensionFields() {
  for (QLineEdit* field : axisFields_) clearAxisField(field);
  model_->setDimensionAxes({});
}

// The sizes searched for are read again from the fields still shown: the shape kept the first of
// the sizes given, which need not be the ones in those fields ("[ ] × 4 × 3" kept 4 and 3).
void IdentifyPieceView::resetHiddenAxisFields() {
  const int shown = dimensionAxisCount(model_->selectedShape());
  // For a shape with two axes only the third field is emptied: "2", "4" and "3" become "2" and
  // "4", and the commit sends 2, 4. With one axis or none the second goes too, while the first
  // field keeps its text.
  if (shown < 3) clearAxisField(axisFields_[2]);
  if (shown < 2) clearAxisField(axisFields_[1]);
  commitDimensionFields();
}

QString IdentifyPieceView::tooManyText() const {
  QStringList missing;
  if (model_->selectedColorGroups().isEmpty()) missing << QStringLiteral("identifyPiece.candidates.add.color");
  if (!model_->selectedShape()) missing << QStringLiteral("identifyPiece.candidates.add.shape");
  // A size is suggested only when the chosen shape has measures to fill in, since the section for
  // them is hidden otherwise.
  if (dimensionAxisCount(model_->selectedShape()) > 0 && model_->dimensionAxes().isEmpty())
    missing << QStringLiteral("identifyPiece.candidates.add.size");
  // A name made only of blanks counts as not given.
  if (model_->nameSearchTerm().trimmed().isEmpty()) missing << QStringLiteral("identifyPiece.candidates.add.name");
  if (missing.isEmpty()) return localized(QStringLiteral("identifyPiece.candidates.tooMany"));
  return localizedFormat(QStringLiteral("identifyPiece.candidates.tooMany.add %@"), {alternatives(missing)});
}

// Writes the model's whole state to the controls on each call, so it needs no knowledge of which
// criterion changed.
void IdentifyPieceView::showCriteria() {
  const bool active = model_->hasActiveCriteria();
  clearFilters_->setVisible(active);
  candidates_->setVisible(active);
  colorChips_->setSelected(model_->selectedColorGroups());

  const std::optional<ShapeFamily> shape = model_->selectedShape();
  const QList<ShapeFamily> shapes = allCases<ShapeFamily>();
  // An empty optional equals no shape, so without a choice every chip is shown unselected.
  for (qsizetype i = 0; i < shapeChips_.size(); ++i) shapeChips_[i]->setSelected(shape == shapes[i]);
  const int axes = dimensionAxisCount(shape);
  // The measures section keeps its texts while it is hidden, except in the fields the shape drops.
  if (shape != shownShape_ && !dimensions_->isHidden()) {
    // Set before the fields are reset, because the reset writes sizes to the model. Should that
    // emit criteriaChanged, the nested call finds the shape already recorded and does not reset
    // again.
    shownShape_ = shape;
    resetHiddenAxisFields();
  }
  // Also recorded when the section was hidden and the block above was skipped, so the next
  // comparison starts from the current shape.
  shownShape_ = shape;
  dimensions_->setVisible(axes > 0);
  for (int axis = 0; axis < axisFields_.size(); ++axis) axisFields_[axis]->setVisible(axis < axes);
  // With two axes, fields 0 and 1 and separator 0 are visible, while separator 1 is hidden because
  // 1 + 1 is not below 2.
  for (int i = 0; i < axisSeparators_.size(); ++i) axisSeparators_[i]->setVisible(i + 1 < axes);
  exactAxisCount_->setChecked(model_->dimensionExactAxisCount());
  clearDimensions_->setVisible(!model_->dimensionAxes().isEmpty());

  for (qsizetype i = 0; i < answerRows_.size(); ++i) answerRows_[i]->setValue((model_->*answerGetters_[i])());
  // The technic and curved questions are left out while the shape of the same name is chosen. The
  // hidden rows still take their values in the loop above, so they are up to date when they
  // return.
  answerRows_[1]->setVisible(shape != ShapeFamily::technic);
  answerRows_[2]->setVisible(shape != ShapeFamily::curved);
  // setText moves the cursor to the end, so writing back an equal text would disturb someone
  // typing in the middle of the name.
  if (nameField_->text() != model_->nameSearchTerm()) nameField_->setText(model_->nameSearchTerm());
  // The hint names the criteria still missing, so it is renewed here with the criteria and not
  // with the results.
  candidates_->setTooManyText(tooManyText());
}

// Reads everything afresh from the model and keeps nothing between calls, so the three signals
// connected to it may arrive in any order.
void IdentifyPieceView::showCandidates() {
  QList<IdentifyCandidateCard::Content> cards;
  for (const IdentifyPieceResult& part : model_->candidates())
    cards.append({part.imgURL, BackgroundRemovalStrategy::vision, part.name, part.partNum});
  candidates_->showResults(model_->isLoading(), model_->candidateCount(), model_->moreThanCandidateCount(), cards);
}

void IdentifyPieceView::preview(const IdentifyPieceResult& part) {
  // Stored together with sheet_ before the signal goes out, because previewSheet() gives the sheet
  // only while a previewed part is set.
  previewedPart_ = part;
  auto* sheet = new IdentifyPieceResultSheet(part, this, nullptr, images_);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  // Closing the sheet, by any way, ends the preview; the criteria and the grid stay.
  connect(sheet, &QDialog::finished, this, [this, sheet] {
    // If another preview has been opened meanwhile, the end of the older sheet must not wipe out
    // the newer one's part.
    if (sheet_ != sheet) return;
    previewedPart_.reset();
    emit previewedPartChanged();
  });
  // sheet_ is a QPointer and turns null by itself when the sheet deletes itself after closing.
  // open() returns at once, so the signal below is sent while the sheet is up.
  sheet_ = sheet;
  sheet->open();
  emit previewedPartChanged();
}

}  // namespace pellworth
