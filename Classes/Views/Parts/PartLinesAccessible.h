#pragma once

#include <QAccessibleWidget>
#include <QHash>

namespace pellworth {

class PartLinesView;

// The painted lines of a PartLinesView for screen readers. The viewport is a list whose children
// are the headers and the lines; a line's children are its picture, its check mark, its minus and
// plus buttons and its count, each with a name and a state, and the buttons can be pressed. The line
// with the keyboard is the list's focused child.
class PartLinesAccessible : public QAccessibleWidget {
 public:
  enum class Kind { header, line, image, checkmark, minus, count, plus };

  explicit PartLinesAccessible(QWidget* viewport);
  ~PartLinesAccessible() override;

  // Registers the interface for every PartLinesView's viewport (once per process).
  static void install();
  // Tell an active screen reader that the lines were laid out anew, or that a count changed.
  static void contentChanged(PartLinesView* view);
  static void countChanged(PartLinesView* view, const QString& id);
  // Tell it which line has the keyboard now.
  static void focusChanged(PartLinesView* view);

  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  // The line with the keyboard, while the view has it.
  QAccessibleInterface* focusChild() const override;

  // What the elements ask of the view. A line's key is its id; a header's, its place in the flow.
  PartLinesView* view() const;
  QAccessibleInterface* element(Kind kind, const QString& key) const;
  bool exists(Kind kind, const QString& key) const;
  QList<Kind> partsOf(const QString& id) const;
  QString name(Kind kind, const QString& key) const;
  QString description(Kind kind, const QString& key) const;
  QRect screenRect(Kind kind, const QString& key) const;
  bool isEnabled(Kind kind, const QString& id) const;
  bool press(Kind kind, const QString& id) const;
  bool hasKeyboard(const QString& id) const;

 private:
  static int partOf(Kind kind);  // the view's own name of a part of a line
  int flowIndex(const QString& lineID) const;

  mutable QHash<QString, QAccessible::Id> elements_;
};

}  // namespace pellworth
