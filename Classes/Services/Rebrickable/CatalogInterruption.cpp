/*
 * Tracks one cancellation token per thread; each guard restores the token it displaced, so nested
 * guards must end in reverse order of creation.
 */
#include "Services/Rebrickable/CatalogInterruption.h"

namespace pellworth {
namespace {

thread_local const CancellationToken* current = nullptr;

}  // namespace

CatalogInterruption::CatalogInterruption(const CancellationToken& token) : previous_(current) { current = &token; }

CatalogInterruption::~CatalogInterruption() { current = previous_; }

bool CatalogInterruption::isRequested() { return current && current->isCancelled(); }

}  // namespace pellworth
