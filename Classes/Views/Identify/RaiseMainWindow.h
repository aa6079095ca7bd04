#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace pellworth {

// The application's top-level widgets in the order the window system lists them (the order
// they were first shown in).
QList<QWidget*> listedWindows();

// The window a reveal brings forward: the first of `windows` that is visible, can be a main
// window (no dialog, panel, popup or tool window) and is not identified (object name) as
// `excludedIdentifier`; none when no window qualifies.
QWidget* firstQualifyingWindow(const QString& excludedIdentifier, const QList<QWidget*>& windows);

// Makes that window of the listed windows the active one, in front. Main thread only.
void raiseMainWindow(const QString& excludedIdentifier);

}  // namespace pellworth
