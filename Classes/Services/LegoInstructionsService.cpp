#include "Services/LegoInstructionsService.h"

#include "HTTP/PriceTransportError.h"
#include "Json/JsonNode.h"
#include "Localization.h"
#include "Log.h"
#include "Model/AppSettingsKeys.h"
#include "SetNumberNormalizer.h"
#include "UserDefaults.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QScopeGuard>

#include <algorithm>
#include <exception>
#include <typeinfo>

namespace pellworth {

namespace {

const QLoggingCategory& logger() { return logCategory("instructions"); }

// A whole number written as text: an optional sign and digits, nothing else, in 64 bits.
std::optional<qint64> readWholeNumber(const QString& text) {
  static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
  if (!pattern.match(text).hasMatch()) return std::nullopt;
  bool ok = false;
  const qint64 value = text.toLongLong(&ok);
  return ok ? std::optional<qint64>(value) : std::nullopt;
}

// A booklet the pages could offer: a positive number, no size or a positive one, and a web
// address (a javascript: or file: link must never reach a button that opens it).
bool isUsable(const LegoInstructionsService::Instruction& instruction) {
  const QString scheme = instruction.pdfURL.scheme();
  return instruction.bookNumber > 0 && instruction.fileSize.value_or(1) > 0 &&
         (scheme == QLatin1String("https") || scheme == QLatin1String("http")) && !instruction.pdfURL.host().isEmpty();
}

// The stated size as the service writes it, a text; none when absent, null or of another type.
std::optional<QString> sizeTextOf(const JsonNode& pdf) {
  const std::optional<JsonNode> size = pdf.find(QStringLiteral("fileSize"));
  if (!size) return std::nullopt;
  try {
    return size->string();
  } catch (const JsonDecodingError&) {
    return std::nullopt;
  }
}

// A whole number written as text. Absent, empty, a number or any other value the service did
// not mean as a size is no size, and never costs the booklet.
std::optional<qint64> readFileSize(const JsonNode& pdf) {
  const std::optional<QString> text = sizeTextOf(pdf);
  return text ? readWholeNumber(*text) : std::nullopt;
}

QString sizeText(const JsonNode& pdf) {
  if (!pdf.find(QStringLiteral("fileSize"))) return QStringLiteral("none");
  return sizeTextOf(pdf).value_or(QStringLiteral("not text"));
}

void logDropped(const QString& bookNumber, const QString& size, const QString& what) {
  qCWarning(logger()).noquote()
      << QStringLiteral("Dropped an undecodable booklet (number %1, size %2, %3)").arg(bookNumber, size, what);
}

// One booklet of the answer; none when its PDF address does not parse or it is not usable.
std::optional<LegoInstructionsService::Instruction> makeInstruction(const JsonNode& booklet) {
  const bool isAdditional = booklet.at(QStringLiteral("isAdditionalInfoBooklet")).boolean();
  const JsonNode sequence = booklet.at(QStringLiteral("sequence"));
  const QString total = sequence.at(QStringLiteral("total")).string();
  const QString element = sequence.at(QStringLiteral("element")).string();
  const JsonNode pdf = booklet.at(QStringLiteral("pdf"));
  const QString pdfText = pdf.at(QStringLiteral("pdfUrl")).string();
  const std::optional<QString> cover = pdf.optional(
      QStringLiteral("coverImage"), [](const JsonNode& node) { return node.at(QStringLiteral("src")).string(); });

  const QUrl pdfURL(pdfText, QUrl::StrictMode);
  const qint64 bookNumber = readWholeNumber(element).value_or(1);
  if (pdfText.isEmpty() || !pdfURL.isValid()) {
    logDropped(QString::number(bookNumber), sizeText(pdf),
               pdfText.isEmpty() ? QStringLiteral("no address") : QStringLiteral("unreadable address"));
    return std::nullopt;
  }
  LegoInstructionsService::Instruction instruction;
  instruction.bookNumber = bookNumber;
  instruction.totalBooks = readWholeNumber(total).value_or(1);
  instruction.pdfURL = pdfURL;
  instruction.fileSize = readFileSize(pdf);
  instruction.isAdditional = isAdditional;
  instruction.coverImageURL = cover;
  if (!isUsable(instruction)) {
    logDropped(QString::number(bookNumber), sizeText(pdf), QStringLiteral("scheme \"%1\"").arg(pdfURL.scheme()));
    return std::nullopt;
  }
  return instruction;
}

}  // namespace

QString LegoInstructionsService::Instruction::displayTitle() const {
  if (isAdditional) return QStringLiteral("Additional Info");
  if (totalBooks <= 1) return QStringLiteral("Building Instructions");
  return QStringLiteral("Book %1 of %2").arg(bookNumber).arg(totalBooks);
}

LegoInstructionsService::StatusError::StatusError(int status)
    : ServiceError(QStringLiteral("The building-instructions service answered with status %1").arg(status)),
      status_(status) {}

LegoInstructionsService::EndpointError::EndpointError()
    : ServiceError(QStringLiteral("The building-instructions address is not a web address")) {}

QString LegoInstructionsService::defaultEndpoint() {
  return QStringLiteral("https://www.lego.com/api/graphql/getBuildingInstructionsForSet");
}

LegoInstructionsService& LegoInstructionsService::shared() {
  static LegoInstructionsService service;
  return service;
}

LegoInstructionsService::LegoInstructionsService() : LegoInstructionsService(Dependencies{}) {}

LegoInstructionsService::LegoInstructionsService(Dependencies dependencies) : dependencies_(std::move(dependencies)) {}

std::shared_ptr<HttpTransport> LegoInstructionsService::transport() const {
  return dependencies_.transport ? dependencies_.transport : HttpTransport::shared();
}

UserDefaults& LegoInstructionsService::defaults() const {
  return dependencies_.defaults ? *dependencies_.defaults : UserDefaults::standard();
}

QUrl LegoInstructionsService::endpoint() const {
  QString text = defaults().value(AppSettingsKeys::kInstructionsEndpoint).toString().trimmed();
  if (text.isEmpty()) text = defaultEndpoint();
  return QUrl(text, QUrl::StrictMode);
}

// One exchange for a base number and the callers that wait for it.
struct LegoInstructionsService::Exchange {
  CancellationToken token = CancellationToken::create();  // cancelled once no caller waits
  int waiting = 0;
  bool settled = false;
  QList<Instruction> list;
  std::exception_ptr error;
};

namespace {

[[noreturn]] void throwCancelled() {
  throw PriceTransportError(HttpFailure::cancelled, QStringLiteral("The request was cancelled."));
}

// Throws a copy of `error` when it is exactly a `Failure`.
template <typename Failure>
void throwCopyIfOfType(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const Failure& failure) {
    if (typeid(failure) == typeid(Failure)) throw Failure(failure);
  } catch (...) {
  }
}

// Throws a copy of the exchange's failure for one caller; called under the lock. Callers that
// shared the one exception object would each let go of it inside libstdc++, whose count
// ThreadSanitizer cannot see, and the last would free it unordered with the others' reads. So the
// exchange alone holds it, and its last holder frees it after every copy was made. Only the
// failures an exchange throws can be copied; one of any other type is thrown as it is, never as
// another type.
template <typename... Failure>
[[noreturn]] void throwOwnCopyOf(const std::exception_ptr& error) {
  (throwCopyIfOfType<Failure>(error), ...);
  std::rethrow_exception(error);
}

[[noreturn]] void throwOwnCopy(const std::exception_ptr& error) {
  throwOwnCopyOf<LegoInstructionsService::StatusError, LegoInstructionsService::EndpointError, PriceTransportError,
                 JsonDecodingError>(error);
}

}  // namespace

QList<LegoInstructionsService::Instruction> LegoInstructionsService::instructions(const QString& setNumber,
                                                                                  const CancellationToken& token) {
  const QString key = SetNumberNormalizer::baseNumber(setNumber);
  std::shared_ptr<Exchange> exchange;
  bool runs = false;
  {
    std::lock_guard lock(mutex_);
    if (const auto known = cache_.constFind(key); known != cache_.cend()) return *known;
    // Asked for a page that has been left before its turn came: it gives way.
    if (token.isCancelled()) throwCancelled();
    exchange = inFlight_.value(key);
    if (!exchange) {
      exchange = std::make_shared<Exchange>();
      inFlight_.insert(key, exchange);
      runs = true;
    }
    ++exchange->waiting;
  }
  const quint64 callback = token.addCallback([this, key, exchange] { letGo(key, exchange); });
  const auto forget = qScopeGuard([&] { token.removeCallback(callback); });
  return awaitExchange(key, exchange, runs, token);
}

QList<LegoInstructionsService::Instruction> LegoInstructionsService::awaitExchange(
    const QString& key, const std::shared_ptr<Exchange>& exchange, bool runs, const CancellationToken& token) {
  if (runs) {
    QList<Instruction> list;
    std::exception_ptr error;
    try {
      list = fetchInstructions(key, exchange->token);
    } catch (...) {
      error = std::current_exception();
    }
    const bool failed = bool(error);
    {
      std::lock_guard lock(mutex_);
      if (inFlight_.value(key) == exchange) inFlight_.remove(key);
      if (!failed) cache_.insert(key, list);
      exchange->settled = true;
      exchange->list = list;
      exchange->error = std::move(error);
    }
    settled_.notify_all();
    if (failed) {
      std::lock_guard lock(mutex_);
      throwOwnCopy(exchange->error);
    }
    return list;
  }
  std::unique_lock lock(mutex_);
  settled_.wait(lock, [&] { return exchange->settled || token.isCancelled(); });
  if (!exchange->settled) throwCancelled();
  if (exchange->error) throwOwnCopy(exchange->error);
  return exchange->list;
}

// A caller stopped waiting. The last one cancels the exchange, which no later caller joins: it
// starts one of its own instead of meeting a cancelled one.
void LegoInstructionsService::letGo(const QString& key, const std::shared_ptr<Exchange>& exchange) {
  bool last = false;
  {
    std::lock_guard lock(mutex_);
    last = --exchange->waiting == 0 && !exchange->settled;
    if (last && inFlight_.value(key) == exchange) inFlight_.remove(key);
  }
  settled_.notify_all();
  if (last) exchange->token.cancel();
}

QList<LegoInstructionsService::Instruction> LegoInstructionsService::fetchInstructions(const QString& baseNumber,
                                                                                       const CancellationToken& token) {
  const QUrl url = endpoint();
  if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
    throw EndpointError();

  HttpRequest request;
  request.method = "POST";
  request.url = url;
  request.headers = requestHeaders();
  request.body = requestBody(baseNumber);
  request.timeoutMs = kTimeoutMs;
  const HttpResult result = transport()->send(request, token);
  if (result.failure != HttpFailure::none) throw PriceTransportError(result.failure, result.errorText);
  if (!result.ok()) {
    // Not cached: a server in trouble today may list the booklets tomorrow.
    qCCritical(logger()) << "LEGO instructions API returned non-200 status";
    throw StatusError(result.response.status);
  }
  return decodeAnswer(result.response.body);
}

QList<LegoInstructionsService::Instruction> LegoInstructionsService::decodeAnswer(const QByteArray& body) {
  const JsonNode root = JsonNode::parse(body);
  const JsonNode outcome = root.at(QStringLiteral("data"))
                               .at(QStringLiteral("customerService"))
                               .at(QStringLiteral("getBuildingInstructionsForSet"));
  const QString status = outcome.at(QStringLiteral("status")).string();
  const std::optional<QList<JsonNode>> booklets = outcome.optional(QStringLiteral("data"), [](const JsonNode& data) {
    data.optionalString(QStringLiteral("name"));
    data.optionalString(QStringLiteral("setNumber"));
    return data.at(QStringLiteral("buildingInstructions")).elements();
  });

  QList<Instruction> list;
  if (booklets) {
    for (const JsonNode& booklet : *booklets) {
      if (std::optional<Instruction> instruction = makeInstruction(booklet)) list.append(std::move(*instruction));
    }
  }
  if (status != QLatin1String("ok") || !booklets) return {};
  std::stable_sort(list.begin(), list.end(),
                   [](const Instruction& a, const Instruction& b) { return a.bookNumber < b.bookNumber; });
  return list;
}

QString LegoInstructionsService::queryText() {
  static const QString text =
      QStringList{
          QStringLiteral("query getBuildingInstructionsForSet($setNumber: String!) {"),
          QStringLiteral("    customerService {"),
          QStringLiteral("        getBuildingInstructionsForSet(setNumber: $setNumber) {"),
          QStringLiteral("            status"),
          QStringLiteral("            data {"),
          QStringLiteral("                name"),
          QStringLiteral("                setNumber"),
          QStringLiteral("                buildingInstructions {"),
          QStringLiteral("                    isAdditionalInfoBooklet"),
          QStringLiteral("                    sequence { total element }"),
          QStringLiteral("                    pdf { pdfUrl fileSize coverImage { src } }"),
          QStringLiteral("                }"),
          QStringLiteral("            }"),
          QStringLiteral("        }"),
          QStringLiteral("    }"),
          QStringLiteral("}"),
      }
          .join(QLatin1Char('\n'));
  return text;
}

QByteArray LegoInstructionsService::requestBody(const QString& baseNumber) {
  const QJsonObject body{
      {QStringLiteral("operationName"), QStringLiteral("getBuildingInstructionsForSet")},
      {QStringLiteral("variables"), QJsonObject{{QStringLiteral("setNumber"), baseNumber}}},
      {QStringLiteral("query"), queryText()},
  };
  return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

HttpHeaders LegoInstructionsService::requestHeaders() {
  return {
      {"Content-Type", "application/json"},
      {"Accept", "application/json"},
      {"User-Agent", (localized(QStringLiteral("app.title")) + QStringLiteral("/1.0")).toUtf8()},
      {"x-locale", "en-AU"},
  };
}

QUrl LegoInstructionsService::webPageURL(const QString& setNumber) {
  const QString base = SetNumberNormalizer::baseNumber(setNumber);
  if (base.isEmpty()) return {};
  const QString segment = QString::fromLatin1(QUrl::toPercentEncoding(base));
  return QUrl(QStringLiteral("https://www.lego.com/en-au/service/building-instructions/") + segment, QUrl::StrictMode);
}

std::optional<QList<LegoInstructionsService::Instruction>> askForBooklets(const BookletLookup& lookup,
                                                                         const QString& setNumber,
                                                                         const CancellationToken& token) {
  try {
    return lookup ? lookup(setNumber, token) : LegoInstructionsService::shared().instructions(setNumber, token);
  } catch (const std::exception& error) {
    if (!token.isCancelled())
      qCWarning(logger()) << "Booklet lookup for" << setNumber << "failed:" << error.what();
    return std::nullopt;
  }
}

}  // namespace pellworth
