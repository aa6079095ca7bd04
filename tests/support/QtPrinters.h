#pragma once

// Readable GoogleTest output for Qt values, seen by every unit of every test program (through the
// tests' precompiled header, or included ahead of each unit without one). GoogleTest chooses a
// value's printer in each unit that prints it: a unit without these would print a QString as
// bytes, and which unit's choice a program keeps differs between builds.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }
inline void PrintTo(const QByteArray& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }
inline void PrintTo(const QStringList& value, std::ostream* os) {
  *os << '[' << value.join(QStringLiteral(", ")).toStdString() << ']';
}
inline void PrintTo(const QVariant& value, std::ostream* os) {
  *os << value.typeName() << '(' << value.toString().toStdString() << ')';
}
