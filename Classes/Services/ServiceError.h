#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace pellworth {

// Base of the collection services' errors: an English description that is also what().
class ServiceError : public std::exception {
 public:
  const QString& localizedDescription() const { return description_; }
  const char* what() const noexcept override { return utf8_.constData(); }

 protected:
  explicit ServiceError(QString description) : description_(std::move(description)), utf8_(description_.toUtf8()) {}

 private:
  QString description_;
  QByteArray utf8_;
};

}  // namespace pellworth
