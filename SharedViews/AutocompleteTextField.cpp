/*
 * Ranks suggestions against the typed text and lists them in a floating window under a line edit.
 * Typing, opening the list and new suggestions lead to rebuildList, which refills the model from
 * matchingIndexes; each row carries its position in suggestions_, so a click finds its suggestion
 * again. A pick, by click or through takeTypedText, goes through selectSuggestion, which sets the
 * committed value and sends the signals. Until then the text and selection_ may differ, and
 * showing the widget puts selection_ back into the field.
 */
#include "AutocompleteTextField.h"

#include "ColorSwatch.h"
#include "FieldNote.h"
#include "PlatformAdjustments.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace pellworth {

namespace {

enum Role { detailRole = Qt::UserRole + 1, hexRole, transparentRole, indexRole };

constexpr int kSwatchSize = 14;
constexpr int kSpacing = 6;
constexpr int kPadX = 8;
constexpr int kPadY = 4;

// One row: an optional swatch, the label and an optional secondary detail line, then a divider.
class SuggestionDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // Has to agree with paint: 2 pixels between label and detail, kPadY above and below, and 1 pixel
  // for the divider. A body height of 16 without detail gives max(16, 14) + 8 + 1 = 25.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
    const int body = QFontMetrics(textStyleFont(TextStyle::body)).height();
    const int caption = QFontMetrics(textStyleFont(TextStyle::caption)).height();
    // An absent detail is stored as an invalid QVariant, which reads as a null string; a detail
    // that is empty but not null still gets its line.
    const bool hasDetail = !index.data(detailRole).toString().isNull();
    const int text = hasDetail ? body + 2 + caption : body;
    return {AutocompleteTextField::kListWidth, std::max(text, kSwatchSize) + 2 * kPadY + 1};
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    painter->save();
    if (option.state & QStyle::State_MouseOver) painter->fillRect(option.rect, quaternaryForeground());
    // The extra pixel at the bottom keeps the content clear of the divider.
    QRect content = option.rect.adjusted(kPadX, kPadY, -kPadX, -kPadY - 1);
    const QString hex = index.data(hexRole).toString();
    if (!hex.isNull()) {
      // QRect::center gives a whole pixel, half a pixel short of the true middle when the height
      // is odd; the 0.5 makes up for it.
      const QRectF swatch(content.left(), content.center().y() - kSwatchSize / 2.0 + 0.5, kSwatchSize, kSwatchSize);
      paintColorSwatch(*painter, swatch, hex, index.data(transparentRole).toBool(), false);
      content.setLeft(content.left() + kSwatchSize + kSpacing);
    }
    const QString label = index.data(Qt::DisplayRole).toString();
    const QString detail = index.data(detailRole).toString();
    const QFont bodyFont = textStyleFont(TextStyle::body);
    const QFont captionFont = textStyleFont(TextStyle::caption);
    const int bodyHeight = QFontMetrics(bodyFont).height();
    const int textHeight = detail.isNull() ? bodyHeight : bodyHeight + 2 + QFontMetrics(captionFont).height();
    int y = content.center().y() - textHeight / 2 + 1;
    painter->setFont(bodyFont);
    painter->setPen(primaryForeground());
    painter->drawText(QRect(content.left(), y, content.width(), bodyHeight), Qt::AlignLeft | Qt::AlignVCenter, label);
    if (!detail.isNull()) {
      y += bodyHeight + 2;
      painter->setFont(captionFont);
      painter->setPen(secondaryForeground());
      painter->drawText(QRect(content.left(), y, content.width(), QFontMetrics(captionFont).height()),
                        Qt::AlignLeft | Qt::AlignVCenter, detail);
    }
    // Filled, not stroked: a stroked see-through line is blended on Qt's thread pool.
    painter->fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1), platformSeparator());
    painter->restore();
  }
};

// How well a suggestion answers a lower-cased, trimmed query, best first: its whole name and no
// detail (a top-level theme), its whole name, a name that starts with the query, one that holds
// it, a detail that holds it, then every word of the query somewhere in name or detail; none when
// it does not match.
std::optional<int> matchRank(const AutocompleteTextField::Suggestion& suggestion, const QString& query) {
  const QString label = suggestion.label.toLower();
  const QString detail = suggestion.detail ? suggestion.detail->toLower() : QString();
  // A detail equal to the label counts as no detail: Castle alone and Castle with the detail
  // Castle both rank 0, while Castle with the detail Town ranks 1.
  if (label == query) return suggestion.detail && detail != label ? 1 : 0;
  if (label.startsWith(query)) return 2;
  if (label.contains(query)) return 3;
  if (detail.contains(query)) return 4;
  const QStringList words = query.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  // A single word has already been tried against both texts. With two or more, each may sit in
  // either one: red brick matches the label Brick 2 x 4 with the detail Red.
  const bool allWords = words.size() > 1 && std::all_of(words.cbegin(), words.cend(), [&](const QString& word) {
                          return label.contains(word) || detail.contains(word);
                        });
  return allWords ? std::optional<int>(5) : std::nullopt;
}

// The positions of the suggestions that match, best first (stable within a rank).
QList<qsizetype> matchingIndexes(const QList<AutocompleteTextField::Suggestion>& suggestions,
                                 const QString& searchText) {
  // Inner runs of spaces shrink to one as well, so a doubled space does not spoil a match.
  const QString query = searchText.simplified().toLower();
  QList<std::pair<int, qsizetype>> ranked;
  for (qsizetype at = 0; at < suggestions.size(); ++at) {
    // A blank query ranks each suggestion the same, so the stable sort leaves the given order.
    const std::optional<int> rank = query.isEmpty() ? std::optional<int>(0) : matchRank(suggestions[at], query);
    if (rank) ranked.append({*rank, at});
  }
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  QList<qsizetype> indexes;
  indexes.reserve(ranked.size());
  for (const auto& entry : ranked) indexes.append(entry.second);
  return indexes;
}

}  // namespace

AutocompleteTextField::AutocompleteTextField(QWidget* parent)
    : QWidget(parent),
      edit_(new QLineEdit(this)),
      popup_(new QFrame(this)),
      list_(new QListView(popup_)),
      model_(new QStandardItemModel(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(edit_);
  setFocusProxy(edit_);
  // Keys and focus changes go to the line edit and not to this widget, so eventFilter has to watch
  // it.
  edit_->installEventFilter(this);

  // The list floats below the field without taking the keyboard from it.
  popup_->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
  // If showing the list activated its window, the field would lose the focus and the list would be
  // hidden again.
  popup_->setAttribute(Qt::WA_ShowWithoutActivating);
  popup_->setFrameShape(QFrame::StyledPanel);
  auto* popupLayout = new QVBoxLayout(popup_);
  popupLayout->setContentsMargins(0, 0, 0, 0);
  popupLayout->addWidget(list_);
  list_->setModel(model_);
  list_->setItemDelegate(new SuggestionDelegate(list_));
  list_->setFocusPolicy(Qt::NoFocus);
  list_->setMouseTracking(true);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Rows with a detail are taller than rows without, so one height cannot serve them all.
  list_->setUniformItemSizes(false);

  connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
    // A position in suggestions_, not the row: after filtering, row 0 may be suggestion 5.
    const int at = index.data(indexRole).toInt();
    if (at >= 0 && at < suggestions_.size()) selectSuggestion(suggestions_[at]);
  });
  connect(edit_, &QLineEdit::textChanged, this, [this] {
    // A text set by code while the field has no focus refilters the list without opening it.
    if (edit_->hasFocus()) setShowingSuggestions(true);
    rebuildList();
  });
  // A click elsewhere in the application closes the list, as a popover closes.
  qApp->installEventFilter(this);
}

void AutocompleteTextField::setSuggestions(const QList<Suggestion>& suggestions) {
  suggestions_ = suggestions;
  rebuildList();
}

QList<AutocompleteTextField::Suggestion> AutocompleteTextField::filteredSuggestions(
    const QList<Suggestion>& suggestions, const QString& searchText) {
  QList<Suggestion> result;
  for (qsizetype at : matchingIndexes(suggestions, searchText)) result.append(suggestions[at]);
  return result;
}

QList<AutocompleteTextField::Suggestion> AutocompleteTextField::filteredSuggestions() const {
  return filteredSuggestions(suggestions_, edit_->text());
}

QString AutocompleteTextField::searchText() const { return edit_->text(); }

bool AutocompleteTextField::takeTypedText() {
  const QString typed = edit_->text();
  // Nothing to commit. This also accepts a selection that is empty or not among the suggestions.
  if (typed == selection_) return true;
  // The one suggestion `typed` is the id or else the label of; null when it is none or several.
  const auto named = [&](Qt::CaseSensitivity sensitivity) -> const Suggestion* {
    // The ids of the whole list are tried before any label, so a text that is one suggestion's id
    // and another's label picks the id.
    for (const auto key : {&Suggestion::id, &Suggestion::label}) {
      const Suggestion* found = nullptr;
      for (const Suggestion& suggestion : suggestions_) {
        if ((suggestion.*key).compare(typed, sensitivity) != 0) continue;
        // Entries that share an id stand for the same value and do not clash. Two different ids
        // do, and this search then ends without going on to the labels.
        if (found && found->id != suggestion.id) return nullptr;
        found = &suggestion;
      }
      if (found) return found;
    }
    return nullptr;
  };
  // As typed first: two names may differ only in case.
  const Suggestion* suggestion = named(Qt::CaseSensitive);
  if (!suggestion) suggestion = named(Qt::CaseInsensitive);
  if (!suggestion) return false;
  selectSuggestion(*suggestion);
  return true;
}

QWidget* AutocompleteTextField::suggestionList() const { return popup_; }

// Works in a fixed order: selectionChanged goes out before the field's text changes, and changed
// comes last, when the list is closed and the focus given up.
void AutocompleteTextField::selectSuggestion(const Suggestion& suggestion) {
  selection_ = suggestion.id;
  emit selectionChanged(selection_);
  {
    // Keeps the textChanged handler from opening the list; as the handler does not run, the list
    // is refilled by hand below.
    const QSignalBlocker quiet(edit_);
    edit_->setText(suggestion.id);
  }
  rebuildList();
  setShowingSuggestions(false);
  edit_->clearFocus();
  emit changed();
}

void AutocompleteTextField::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Text that was typed but not committed is replaced by the selection, without the handler for
  // typing taking part.
  const QSignalBlocker quiet(edit_);
  edit_->setText(selection_);
  rebuildList();
}

// Runs for the line edit and, through the filter on the application, for its other objects too.
// The line edit is watched both ways, so an event let through on its behalf arrives here twice and
// its handling must bear repeating.
bool AutocompleteTextField::eventFilter(QObject* watched, QEvent* event) {
  // Escape closes the open list, and takes back a refused text with its note, and goes no further:
  // the window would take it as its Cancel.
  if (watched == edit_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool refusalTakenBack = FieldNote::clearedByEscape(this, key);
    if (refusalTakenBack) {
      // The list is not refilled here; setShowingSuggestions does that when it next opens.
      const QSignalBlocker quiet(edit_);
      edit_->setText(selection_);
    }
    if (refusalTakenBack ||
        (isShowingSuggestions_ && key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier)) {
      setShowingSuggestions(false);
      return true;
    }
  }
  if (watched == edit_ && event->type() == QEvent::FocusIn) handleFocusChange(true);
  if (watched == edit_ && event->type() == QEvent::FocusOut) handleFocusChange(false);
  // The widget test must come before the cast: mouse presses also pass through here for QWindow
  // objects, which are not widgets.
  if (event->type() == QEvent::MouseButtonPress && isShowingSuggestions_ && watched->isWidgetType()) {
    auto* target = static_cast<QWidget*>(watched);
    // A press inside the list must leave it open, or the row would be gone before the view could
    // report the click.
    if (target->window() != popup_ && target != edit_) setShowingSuggestions(false);
  }
  return QWidget::eventFilter(watched, event);
}

void AutocompleteTextField::handleFocusChange(bool focused) {
  if (focused) {
    setShowingSuggestions(true);
    return;
  }
  // Not withdrawn when the focus comes back in the meantime.
  QTimer::singleShot(kHideDelayMs, this, [this] { setShowingSuggestions(false); });
}

void AutocompleteTextField::setShowingSuggestions(bool showing) {
  // Repeated focus events and late hide timers end here.
  if (isShowingSuggestions_ == showing) return;
  isShowingSuggestions_ = showing;
  if (showing) {
    // Filled and placed before it is shown, so it does not appear with the rows or the size of an
    // earlier text.
    rebuildList();
    placeList();
    popup_->show();
  } else {
    popup_->hide();
  }
}

void AutocompleteTextField::rebuildList() {
  model_->clear();
  for (qsizetype i : matchingIndexes(suggestions_, edit_->text())) {
    const Suggestion& suggestion = suggestions_[i];
    // The model owns the item once it is appended and deletes it at the next clear.
    auto* item = new QStandardItem(suggestion.label);
    item->setEditable(false);
    item->setData(suggestion.detail ? QVariant(*suggestion.detail) : QVariant(), detailRole);
    item->setData(suggestion.hexColor ? QVariant(*suggestion.hexColor) : QVariant(), hexRole);
    item->setData(suggestion.isTransparent, transparentRole);
    item->setData(int(i), indexRole);
    model_->appendRow(item);
  }
  // Another number of rows needs another height while the list is open.
  if (isShowingSuggestions_) placeList();
}

void AutocompleteTextField::placeList() {
  int height = 0;
  // Stops at the cap, so a long list does not have every row measured. With rows of 25 pixels,
  // three give a height of 75, and ten reach 250 and end the loop.
  for (int row = 0; row < model_->rowCount() && height < kListMaxHeight; ++row) {
    height += list_->sizeHintForRow(row);
  }
  popup_->setFixedSize(kListWidth, std::min(height, kListMaxHeight) + 2 * popup_->frameWidth());
  // The list is a window of its own, so it needs screen coordinates: the field's lower left
  // corner.
  popup_->move(edit_->mapToGlobal(QPoint(0, edit_->height())));
}

}  // namespace pellworth
