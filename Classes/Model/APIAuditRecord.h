/*
 * Gives typed access to one stored exchange: its request, response, duration and outcome. Each
 * field has a counterpart of the same name and type in apiAuditRecord() of CollectionModel.cpp,
 * and the two must change together.
 */
#pragma once

#include "ObjectStore/ManagedObject.h"

#include <QByteArray>
#include <QDateTime>

namespace pellworth {

// One recorded exchange with a price service; part of the model, used by no operation yet.
class APIAuditRecord : public ManagedObject {
 public:
  // Differs from the class name: the store knows this entity as APIAuditEntry.
  static QString entityName() { return QStringLiteral("APIAuditEntry"); }

  // Texts, bodies and the time can be absent; the status and the duration are plain numbers with
  // no absent state.
  PELLWORTH_ATTRIBUTE(std::optional<QString>, providerID, setProviderID)
  PELLWORTH_ATTRIBUTE(std::optional<QString>, method, setMethod)
  PELLWORTH_ATTRIBUTE(std::optional<QString>, url, setUrl)
  PELLWORTH_ATTRIBUTE(std::optional<QString>, requestHeadersJSON, setRequestHeadersJSON)
  PELLWORTH_ATTRIBUTE(std::optional<QByteArray>, requestBody, setRequestBody)
  PELLWORTH_ATTRIBUTE(qint32, responseStatus, setResponseStatus)
  PELLWORTH_ATTRIBUTE(std::optional<QString>, responseHeadersJSON, setResponseHeadersJSON)
  PELLWORTH_ATTRIBUTE(std::optional<QByteArray>, responseBody, setResponseBody)
  PELLWORTH_ATTRIBUTE(qint32, durationMS, setDurationMS)
  PELLWORTH_ATTRIBUTE(std::optional<QString>, outcome, setOutcome)
  PELLWORTH_ATTRIBUTE(std::optional<QDateTime>, timestamp, setTimestamp)
};

}  // namespace pellworth
