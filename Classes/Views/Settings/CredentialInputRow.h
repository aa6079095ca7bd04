#pragma once

#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;

namespace pellworth {

// One entry of a credential editor: its label, a text field (masked for secrets) framed in red
// while the row has a message, and the message below it.
class CredentialInputRow : public QWidget {
  Q_OBJECT

 public:
  CredentialInputRow(const QString& label, bool secret, QWidget* parent = nullptr);

  QLineEdit* field() const { return field_; }
  QLabel* messageLabel() const { return message_; }
  // Sets the text without counting it as the user's edit.
  void setText(const QString& text);
  void setMessage(const std::optional<QString>& message);

 signals:
  // The user changed the text (not the first display, not setText).
  void edited(const QString& text);
  // The field lost keyboard focus.
  void left();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* field_;
  QLabel* message_;
};

}  // namespace pellworth
