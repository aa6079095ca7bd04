#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QLineEdit;
class QListView;
class QFrame;
class QStandardItemModel;

namespace pellworth {

// A text field that lists suggestions below itself, filtered by what is typed, and commits
// a value only when the user picks one (or, through takeTypedText, names one whole). The host
// reads the committed value through selection()/selectionChanged and is told of every pick
// through changed(). Escape closes an open list and goes no further.
class AutocompleteTextField : public QWidget {
  Q_OBJECT
 public:
  struct Suggestion {
    Suggestion(QString id, QString label, std::optional<QString> detail = std::nullopt,
               std::optional<QString> hexColor = std::nullopt, bool isTransparent = false)
        : id(std::move(id)),
          label(std::move(label)),
          detail(std::move(detail)),
          hexColor(std::move(hexColor)),
          isTransparent(isTransparent) {}

    QString id;     // the committed value and the row's identity
    QString label;  // first line, shown verbatim
    std::optional<QString> detail;
    std::optional<QString> hexColor;
    bool isTransparent = false;
  };

  static constexpr int kListWidth = 300;
  static constexpr int kListMaxHeight = 250;
  static constexpr int kHideDelayMs = 200;

  explicit AutocompleteTextField(QWidget* parent = nullptr);

  void setSuggestions(const QList<Suggestion>& suggestions);
  const QList<Suggestion>& suggestions() const { return suggestions_; }

  QString selection() const { return selection_; }
  // The host's value; the field's text takes it only when the field comes on screen.
  void setSelection(const QString& selection) { selection_ = selection; }

  // Suggestions whose label or detail holds the text (trimmed, any case), or every word of it;
  // all of them for a blank text. Whole names come first, then names that start with the text,
  // then the rest; each group in the given order.
  static QList<Suggestion> filteredSuggestions(const QList<Suggestion>& suggestions, const QString& searchText);
  QList<Suggestion> filteredSuggestions() const;

  void selectSuggestion(const Suggestion& suggestion);
  // Commits what is typed when it is not the selection: the one suggestion whose id, or else
  // whose label, it is whole, as typed or else in any case. False, and nothing committed, when it
  // names none or several: the field would show what its host does not hold.
  bool takeTypedText();

  QString searchText() const;
  bool isShowingSuggestions() const { return isShowingSuggestions_; }
  QLineEdit* lineEdit() const { return edit_; }
  // The list's window, for hosts and tests that look at it.
  QWidget* suggestionList() const;

 signals:
  void selectionChanged(const QString& selection);
  void changed();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void handleFocusChange(bool focused);
  void setShowingSuggestions(bool showing);
  void rebuildList();
  void placeList();

  QList<Suggestion> suggestions_;
  QString selection_;
  bool isShowingSuggestions_ = false;
  QLineEdit* edit_;
  QFrame* popup_;
  QListView* list_;
  QStandardItemModel* model_;
};

}  // namespace pellworth
