/*
 * Turns the exception behind a failed catalog build step into one plain sentence made of the step,
 * the table and a reason. The constructor rethrows the captured exception to learn its type, once
 * to choose the verb and once to choose the reason, and keeps the raw text apart as the detail.
 * The pointer passed in must therefore hold an exception.
 */
#include "Services/CatalogStepError.h"

#include "RebrickableDownloader.h"
#include "SQLite/SQLiteConnection.h"

#include <sqlite3.h>

namespace pellworth {

namespace {

using DownloadError = RebrickableDownloader::DownloadError;

// Another error's own sentence, made the end of ours.
QString asReason(QString text) {
  // Lowercases an ordinary first word but spares an acronym: "Connection lost" becomes "connection
  // lost.", while "HTTP error" only gains its full stop.
  if (text.size() > 1 && text[0].isUpper() && text[1].isLower()) text[0] = text[0].toLower();
  if (!text.endsWith(u'.')) text += u'.';
  return text;
}

QString transportReason(const CatalogTransportError& error) {
  switch (error.failure()) {
    // Both timeouts and broken connections are split by whether the answer had begun, which
    // separates a server that never replied from a transfer cut short.
    case HttpFailure::timedOut:
      return error.answerBegun() ? QStringLiteral("the server stopped sending before the end of the file.")
                                 : QStringLiteral("the server did not answer in time.");
    case HttpFailure::connection:
      return error.answerBegun() ? QStringLiteral("the connection closed before the end of the file.")
                                 : QStringLiteral("the server could not be reached.");
    case HttpFailure::hostNotFound: return QStringLiteral("the server's address could not be found.");
    case HttpFailure::tooLarge: return QStringLiteral("the file is larger than any catalog table can be.");
    case HttpFailure::none:
    case HttpFailure::cancelled:
    case HttpFailure::other: break;
  }
  return asReason(error.description());  // the transport's own sentence
}

QString downloadReason(const DownloadError& error) {
  switch (error.kind()) {
    case DownloadError::Kind::httpError:
      return error.statusCode() > 0 ? QStringLiteral("the server answered with error %1.").arg(error.statusCode())
                                    : QStringLiteral("the server's answer was not a web page's answer.");
    case DownloadError::Kind::decompressionFailed:
      // The failing file's name tells which side broke: a name ending in .gz is the archive being
      // read, any other is the table being written.
      return error.name().endsWith(QLatin1String(".gz")) ? QStringLiteral("the file is damaged or incomplete.")
                                                         : QStringLiteral("the unpacked table could not be written.");
    case DownloadError::Kind::tooLarge:
      // Shifting right by 20 divides by 1,048,576, so a limit of 524,288,000 bytes would read as
      // 500 MB.
      return QStringLiteral("the table unpacks to more than %1 MB.").arg(RebrickableDownloader::kMaxTableBytes >> 20);
  }
  return error.description();
}

QString databaseReason(const SQLiteConnection::SQLiteError& error) {
  // The full disk is recognised by SQLite's own message for that code, found anywhere inside the
  // error's text.
  if (error.message().contains(QLatin1String(sqlite3_errstr(SQLITE_FULL)))) return QStringLiteral("the disk is full.");
  return QStringLiteral("the database could not be written (%1).").arg(error.message());
}


bool isUnpacking(const std::exception_ptr& cause) {
  try {
    std::rethrow_exception(cause);
  } catch (const DownloadError& error) {
    // An httpError means the file itself was not delivered, so the step stays a download; the
    // other kinds concern the unpacking.
    return error.kind() != DownloadError::Kind::httpError;
  } catch (...) {
    return false;
  }
}

QString stepText(CatalogStepError::Step step, const QString& table, bool unpacking) {
  switch (step) {
    case CatalogStepError::Step::checkingForUpdates: return QStringLiteral("Checking for catalog updates");
    case CatalogStepError::Step::downloading:
      if (table.isEmpty()) return QStringLiteral("Downloading the catalog");
      return (unpacking ? QStringLiteral("Unpacking ") : QStringLiteral("Downloading ")) + table;
    case CatalogStepError::Step::importing:
      return table.isEmpty() ? QStringLiteral("Building the catalog") : QStringLiteral("Importing ") + table;
  }
  return {};
}

}  // namespace

QString errorDescription(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const CatalogError& e) {
    // Caught ahead of std::exception so that description() is preferred to what().
    return e.description();
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("An unknown error occurred.");
  }
}

// A decompression failure of a .gz file while downloading "colors" gives "Unpacking colors failed:
// the file is damaged or incomplete."
CatalogStepError::CatalogStepError(Step step, const QString& table, const std::exception_ptr& cause)
    : CatalogError(stepText(step, table, isUnpacking(cause)) + QStringLiteral(" failed: ") + reason(cause)),
      detail_(errorDescription(cause)) {}

QString CatalogStepError::reason(const std::exception_ptr& cause) {
  try {
    // C++ takes the first handler that matches, so the specific types must stay above CatalogError
    // and std::exception, or their tailored reasons would be lost.
    std::rethrow_exception(cause);
  } catch (const CatalogTransportError& error) {
    return transportReason(error);
  } catch (const DownloadError& error) {
    return downloadReason(error);
  } catch (const SQLiteConnection::SQLiteError& error) {
    return databaseReason(error);
  } catch (const CatalogError& error) {
    return asReason(error.description());
  } catch (const std::exception& error) {
    return asReason(QString::fromUtf8(error.what()));
  } catch (...) {
    return QStringLiteral("an unknown error occurred.");
  }
}

}  // namespace pellworth
