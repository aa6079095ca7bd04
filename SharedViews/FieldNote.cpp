#include "FieldNote.h"

#include <QLabel>
#include <QTimer>
#include <QToolTip>

#include <algorithm>

namespace pellworth::FieldNote {

namespace {

const QString kName = QStringLiteral("fieldNote");

QLabel* noteOf(const QWidget* field) { return field->findChild<QLabel*>(kName, Qt::FindDirectChildrenOnly); }

}  // namespace

void show(QWidget* field, const QString& text) {
  QLabel* note = noteOf(field);
  if (!note) {
    note = new QLabel(field, Qt::ToolTip | Qt::FramelessWindowHint);
    note->setObjectName(kName);
    note->setAttribute(Qt::WA_ShowWithoutActivating);
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    note->setPalette(QToolTip::palette());
    note->setFont(QToolTip::font());
    note->setMargin(4);
    note->setFrameShape(QFrame::Box);
    auto* timer = new QTimer(note);
    timer->setSingleShot(true);
    timer->setInterval(kShownMs);
    QObject::connect(timer, &QTimer::timeout, note, &QWidget::hide);
  }
  note->setText(text);
  note->setMaximumWidth(std::max(field->width(), 320));
  note->adjustSize();
  note->move(field->mapToGlobal(QPoint(0, field->height() + 2)));
  note->show();
  note->findChild<QTimer*>()->start();
}

void clear(QWidget* field) {
  if (QLabel* note = noteOf(field)) note->hide();
}

QString shown(const QWidget* field) {
  const QLabel* note = noteOf(field);
  return note && note->isVisible() ? note->text() : QString();
}

}  // namespace pellworth::FieldNote
