#pragma once

#include "CancellationToken.h"
#include "Services/LegoInstructionsService.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace pellworth {

// The set pages' booklet lookups on the instructions lane, served newest first: each task of the
// lane takes the request made last of those still waiting, so the page the user opened last is
// asked as soon as a thread is free, ahead of the pages opened before it. A request whose page
// has gone (its token cancelled) gives way without asking, and one already waiting for the host
// stops waiting (LegoInstructionsService).
namespace BookletRequests {

// The booklets, or none when the lookup failed.
using Answer = std::optional<QList<LegoInstructionsService::Instruction>>;

// Asks `lookup` (empty: the shared service) for the set's booklets and hands the answer to
// `apply` on the main thread while `receiver` lives. Main thread only.
void ask(QObject* receiver, BookletLookup lookup, const QString& setNumber, const CancellationToken& token,
         std::function<void(Answer)> apply);

}  // namespace BookletRequests
}  // namespace pellworth
