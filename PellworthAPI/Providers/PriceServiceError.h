#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace pellworth {

// Base of every failure a price service reports; the description is the user-facing text.
class PriceServiceError : public std::exception {
 public:
  const QString& localizedDescription() const { return description_; }
  const char* what() const noexcept override { return utf8_.constData(); }

 protected:
  explicit PriceServiceError(QString description)
      : description_(std::move(description)), utf8_(description_.toUtf8()) {}

 private:
  QString description_;
  QByteArray utf8_;
};

}  // namespace pellworth
