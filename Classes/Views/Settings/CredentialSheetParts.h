#pragma once

#include <QSize>
#include <QString>

class QDialog;
class QHBoxLayout;
class QVBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace pellworth {

class CredentialFormModel;

// The pieces both credential editors share.
namespace CredentialSheetParts {

// "Add BrickEconomy Credential" or "Edit … Credential": the service's name, never a value.
QString title(const CredentialFormModel& model);
// Makes `sheet` a window-modal sheet of that fixed size titled for the model; gives its
// column, into which the form and then addButtonBar go.
QVBoxLayout* setUpSheet(QDialog* sheet, const CredentialFormModel& model, QSize size);
// The service's row: its label and display name.
QHBoxLayout* makeProviderRow(const QString& displayName);
// A divider and the button bar at the foot of the sheet's column.
void addButtonBar(QVBoxLayout* column, QPushButton*& cancel, QPushButton*& save);
// The red caption under the form that holds the message of a failed save.
QLabel* makeTopLevelErrorLabel();
// Save's label, the enabled state of both buttons and the top-level message.
void showWorkingState(const CredentialFormModel& model, QPushButton* cancel, QPushButton* save, QLabel* topLevelError);

}  // namespace CredentialSheetParts
}  // namespace pellworth
