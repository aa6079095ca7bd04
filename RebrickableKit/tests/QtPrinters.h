#pragma once

#include <QString>
#include <QStringList>

#include <ostream>

// Readable GoogleTest failure output for Qt text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* out) {
  *out << '[' << list.join(QStringLiteral(", ")).toStdString() << ']';
}
