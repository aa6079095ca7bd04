#pragma once

#include "CancellationToken.h"
#include "HttpTransport.h"
#include "Services/ServiceError.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace pellworth {

class UserDefaults;

// Looks up the building-instruction booklets of a set at the toy maker's public GraphQL
// endpoint. Every list obtained is kept for the life of the process, keyed by the base set
// number, and callers asking for one base number at the same time share one exchange.
//
// Calls block (run them on a worker thread). The tables sit behind one mutex that is never held
// across the network exchange, so calls for other sets run side by side. A caller that no longer
// waits (its token cancelled) lets go at once; the exchange ends when no caller waits for it.
class LegoInstructionsService {
 public:
  struct Instruction {
    qint64 bookNumber = 1;
    qint64 totalBooks = 1;
    QUrl pdfURL;
    std::optional<qint64> fileSize;
    bool isAdditional = false;
    std::optional<QString> coverImageURL;  // as the service gave it

    // "Additional Info", "Building Instructions" or "Book 2 of 3" (fixed English).
    QString displayTitle() const;
  };

  // An answer with a status outside 200–299, or no HTTP answer at all.
  class StatusError : public ServiceError {
   public:
    explicit StatusError(int status);
    int status() const { return status_; }

   private:
    int status_;
  };

  // The endpoint setting holds no http(s) address.
  class EndpointError : public ServiceError {
   public:
    EndpointError();
  };

  struct Dependencies {
    std::shared_ptr<HttpTransport> transport;  // empty: the shared transport
    UserDefaults* defaults = nullptr;          // empty: the standard store
  };

  static constexpr int kTimeoutMs = 60000;
  static QString defaultEndpoint();

  static LegoInstructionsService& shared();
  LegoInstructionsService();
  explicit LegoInstructionsService(Dependencies dependencies);

  // The booklets of the set's base number, sorted by booklet number (stable), possibly empty.
  // Answered from memory when known; joins an exchange that is running for the same base number.
  // Throws PriceTransportError, JsonDecodingError, StatusError or EndpointError; a failure caches
  // nothing, so the next call asks again. Once `token` is cancelled the call stops waiting and
  // throws PriceTransportError (cancelled); one cancelled before it asks never asks.
  QList<Instruction> instructions(const QString& setNumber, const CancellationToken& token = {});

  // The address asked: the setting, else the public endpoint.
  QUrl endpoint() const;

  // The request's parts, for the exchange and its tests.
  static QString queryText();
  static QByteArray requestBody(const QString& baseNumber);
  static HttpHeaders requestHeaders();
  // The booklets of an answer's body, sorted; throws JsonDecodingError.
  static QList<Instruction> decodeAnswer(const QByteArray& body);

  // The toy maker's building-instructions web page of a set (base number as one path segment).
  static QUrl webPageURL(const QString& setNumber);

 private:
  struct Exchange;

  QList<Instruction> awaitExchange(const QString& key, const std::shared_ptr<Exchange>& exchange, bool runs,
                                   const CancellationToken& token);
  void letGo(const QString& key, const std::shared_ptr<Exchange>& exchange);
  QList<Instruction> fetchInstructions(const QString& baseNumber, const CancellationToken& token);
  std::shared_ptr<HttpTransport> transport() const;
  UserDefaults& defaults() const;

  const Dependencies dependencies_;
  std::mutex mutex_;
  std::condition_variable settled_;
  QHash<QString, QList<Instruction>> cache_;
  QHash<QString, std::shared_ptr<Exchange>> inFlight_;
};

// How a page asks for a set's booklets: the shared service, or what a test puts in its place.
using BookletLookup =
    std::function<QList<LegoInstructionsService::Instruction>(const QString& setNumber, const CancellationToken&)>;

// The set's booklets through `lookup` (the shared service when empty), or none when the lookup
// failed; the failure is logged unless the page that asked has gone (`token` cancelled).
std::optional<QList<LegoInstructionsService::Instruction>> askForBooklets(const BookletLookup& lookup,
                                                                         const QString& setNumber,
                                                                         const CancellationToken& token);

}  // namespace pellworth
