#pragma once

#include "CatalogError.h"

#include <QString>

#include <exception>

namespace pellworth {

// A catalog build that failed at one step, told in plain words with the table it was working
// on: "Downloading colors failed: the connection closed before the end of the file." The text
// of the error behind it (the transport's, the database's) stays in detail() for the log.
class CatalogStepError : public CatalogError {
 public:
  enum class Step { checkingForUpdates, downloading, importing };

  // `table` may be empty (a step of the whole catalog). A download whose file could not be
  // unpacked counts as unpacking it.
  CatalogStepError(Step step, const QString& table, const std::exception_ptr& cause);

  const QString& detail() const { return detail_; }

  // What went wrong, as the end of a sentence: "the server did not answer in time."
  static QString reason(const std::exception_ptr& cause);

 private:
  QString detail_;
};

// The text of any error a build meets: a CatalogError's description, another exception's what().
QString errorDescription(const std::exception_ptr& error);

}  // namespace pellworth
