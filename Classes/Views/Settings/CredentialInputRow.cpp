/*
 * Puts a label, a line edit and a hidden message line into one row and reports what the user does
 * in it. Typing is passed on as edited(), and an event filter on the line edit turns its loss of
 * focus into left(). Text and messages set by the owner cause neither signal.
 */
#include "Views/Settings/CredentialInputRow.h"

#include "PlatformAdjustments.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace pellworth {

CredentialInputRow::CredentialInputRow(const QString& label, bool secret, QWidget* parent)
    : QWidget(parent), field_(new QLineEdit), message_(new QLabel) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  auto* line = new QHBoxLayout;
  auto* title = new QLabel(label);
  title->setMinimumWidth(130);
  line->addWidget(title);
  line->addWidget(field_, 1);
  column->addLayout(line);
  // Secrets are never shown in clear, and never offered to other applications by drag or copy.
  if (secret) field_->setEchoMode(QLineEdit::Password);
  field_->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
  field_->installEventFilter(this);
  message_->setFont(textStyleFont(TextStyle::caption));
  message_->setWordWrap(true);
  QPalette palette = message_->palette();
  palette.setColor(QPalette::WindowText, readableStatusColor(QColor(Qt::red)));
  message_->setPalette(palette);
  message_->hide();
  column->addWidget(message_);
  // textEdited, unlike textChanged, stays silent when the program sets the text, so an owner that
  // writes values back on each change starts no loop.
  connect(field_, &QLineEdit::textEdited, this, &CredentialInputRow::edited);
}

// QLineEdit::setText moves the cursor to the end and clears the undo history, so equal text is
// left alone while the user types.
void CredentialInputRow::setText(const QString& text) {
  if (field_->text() != text) field_->setText(text);
}

void CredentialInputRow::setMessage(const std::optional<QString>& message) {
  message_->setText(message.value_or(QString()));
  message_->setVisible(message.has_value());
  field_->setStyleSheet(message ? QStringLiteral("QLineEdit { border: 1.5px solid red; border-radius: 6px; }")
                                : QString());
}

// The event is only observed and goes on to the line edit. Focus is also lost when the window is
// deactivated, so left() can come without a move to another field.
bool CredentialInputRow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == field_ && event->type() == QEvent::FocusOut) emit left();
  return QWidget::eventFilter(watched, event);
}

}  // namespace pellworth
