#pragma once

// Readable GoogleTest output for Qt values, seen by every unit of every test program (through the
// tests' precompiled header, or included ahead of each unit without one). GoogleTest chooses a
// value's printer in each unit that prints it: a unit without these would print a QString as
// bytes, and which unit's choice a program keeps differs between builds.

#include "ObjectStore/ObjectID.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest-printers.h>

#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }
inline void PrintTo(const QByteArray& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }
inline void PrintTo(const QStringList& value, std::ostream* os) {
  *os << '[' << value.join(QStringLiteral(", ")).toStdString() << ']';
}
inline void PrintTo(const QVariant& value, std::ostream* os) {
  *os << value.typeName() << '(' << value.toString().toStdString() << ')';
}
inline void PrintTo(const QDate& value, std::ostream* os) {
  *os << (value.isValid() ? value.toString(Qt::ISODate).toStdString() : std::string("(invalid date)"));
}
inline void PrintTo(const QDateTime& value, std::ostream* os) {
  *os << (value.isValid() ? value.toString(Qt::ISODateWithMs).toStdString() : std::string("(invalid date and time)"));
}

// A stored object's id as its URL text (GoogleTest finds the printer in the id's namespace).
namespace pellworth {
inline void PrintTo(const ObjectID& id, std::ostream* os) {
  *os << (id.isNull() ? std::string("(null object id)") : id.uriText().toStdString());
}
}  // namespace pellworth

// A failed comparison prints a C string as its address unless the other side is a std::string;
// one compared with Qt's text is text too (EXPECT_EQ(name, "Brick")).
namespace testing::internal {
#define PELLWORTH_FORMAT_C_STRING_AS_TEXT(CharType, TextType)                              \
  template <>                                                                              \
  class FormatForComparison<CharType*, TextType> {                                         \
   public:                                                                                 \
    static std::string Format(CharType* value) { return ::testing::PrintToString(value); } \
  }
PELLWORTH_FORMAT_C_STRING_AS_TEXT(char, QString);
PELLWORTH_FORMAT_C_STRING_AS_TEXT(const char, QString);
PELLWORTH_FORMAT_C_STRING_AS_TEXT(char, QByteArray);
PELLWORTH_FORMAT_C_STRING_AS_TEXT(const char, QByteArray);
#undef PELLWORTH_FORMAT_C_STRING_AS_TEXT
}  // namespace testing::internal
