#include "ViewModels/SetDetail/BookletRequests.h"

#include "Concurrency/BackgroundWork.h"

#include <QCoreApplication>
#include <QPointer>

#include <mutex>
#include <utility>
#include <vector>

namespace pellworth::BookletRequests {

namespace {

struct Request {
  QPointer<QObject> receiver;
  BookletLookup lookup;
  QString setNumber;
  CancellationToken token;
  std::function<void(Answer)> apply;
};

struct Waiting {
  std::mutex mutex;
  std::vector<Request> requests;  // the newest last
};

Waiting& waiting() {
  static Waiting* const made = new Waiting;  // never destroyed: a task may still take from it
  return *made;
}

Request takeNewest() {
  Waiting& all = waiting();
  std::lock_guard lock(all.mutex);
  Request newest = std::move(all.requests.back());
  all.requests.pop_back();
  return newest;
}

}  // namespace

void ask(QObject* receiver, BookletLookup lookup, const QString& setNumber, const CancellationToken& token,
         std::function<void(Answer)> apply) {
  {
    Waiting& all = waiting();
    std::lock_guard lock(all.mutex);
    all.requests.push_back({receiver, std::move(lookup), setNumber, token, std::move(apply)});
  }
  // One task for each request, each serving the newest request still waiting when it starts. The
  // answer goes to the request's own receiver, so the task's is the application itself.
  runInBackground(
      networkLane(NetworkLane::instructions), QCoreApplication::instance(),
      [] {
        Request request = takeNewest();
        Answer answer = askForBooklets(request.lookup, request.setNumber, request.token);
        return std::pair{std::move(request), std::move(answer)};
      },
      [](std::pair<Request, Answer> served) {
        if (served.first.receiver) served.first.apply(std::move(served.second));
      });
}

}  // namespace pellworth::BookletRequests
