#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace pellworth {

// The open and save panels of the application. Tests replace them to answer without a dialog.
struct FilePanels {
  // The chosen path, or empty when the user cancelled.
  using SavePanel = std::function<QString(QWidget* parent, const QString& suggestedName, const QString& filter)>;
  using OpenPanel = std::function<QString(QWidget* parent, const QString& filter)>;
  static SavePanel& savePanel();
  static OpenPanel& openPanel();
  // Makes the real panel of the kind over `window`, hidden, unless it is made already, so that its
  // first showing costs what a later one does: for a turn of the loop with nothing else to do.
  enum class Kind { save, open };
  static void prepare(QWidget* window, Kind kind);

  // Where every panel opens: the folder of the file last chosen in one, while that folder exists,
  // else the user's documents folder, else the home folder (never the folder the application was
  // started from).
  static QString startFolder();
  // Keeps the folder of a chosen file (none for an empty path) for the next panel.
  static void rememberFolder(const QString& chosenPath);
};

// Shows a failure to the user in an alert over `parent` (without waiting for it to close).
void showFailure(QWidget* parent, const QString& title, const QString& message);

}  // namespace pellworth
