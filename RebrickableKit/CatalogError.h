#pragma once

#include <QString>

#include <exception>

namespace pellworth {

// Base of every error the catalog package throws. description() is the text shown to
// the user; what() gives the same text as UTF-8 for logs and uncaught-exception output.
class CatalogError : public std::exception {
 public:
  explicit CatalogError(QString description) : description_(std::move(description)), utf8_(description_.toUtf8()) {}

  const QString& description() const { return description_; }
  const char* what() const noexcept override { return utf8_.constData(); }

 private:
  QString description_;
  QByteArray utf8_;
};

// Work stopped because its CancellationToken was cancelled. Callers tell it apart from
// every other failure by type.
class CancelledError : public CatalogError {
 public:
  CancelledError() : CatalogError(QStringLiteral("The operation was cancelled.")) {}
};

// A file or folder could not be read, written, created or removed.
class FileSystemError : public CatalogError {
 public:
  using CatalogError::CatalogError;
};

}  // namespace pellworth
