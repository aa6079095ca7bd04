#include "Concurrency/ServiceThreads.h"

namespace pellworth {

QThreadPool& servicePool() {
  static QThreadPool* const pool = [] {
    auto* created = new QThreadPool;
    created->setObjectName(QStringLiteral("CollectionServices"));
    created->setMaxThreadCount(std::max(4, QThread::idealThreadCount()));
    return created;
  }();
  return *pool;
}

}  // namespace pellworth
