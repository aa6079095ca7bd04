#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace pellworth {

// One running copy of the application per user and profile folder. A later start hands over to
// the running copy (which is asked to come to the front) and ends; the desktop's local sockets
// carry the hand-over.
class SingleInstance : public QObject {
  Q_OBJECT

 public:
  // `profileFolder` tells copies apart: starts on different profiles never meet.
  explicit SingleInstance(const QString& profileFolder, QObject* parent = nullptr);
  ~SingleInstance() override;

  // Asks a running copy to come to the front; true when one answered (this start should end).
  bool handOver(int timeoutMs = 2000) const;
  // Becomes the running copy; false when the socket could not be made (the start goes on alone).
  bool listen();
  // This copy is leaving: the socket goes, and a later start comes up on its own instead of
  // handing over to a copy that is about to end. Requests already taken are dropped.
  void stopListening();

  // The address of the socket, for tests.
  const QString& serverName() const { return serverName_; }

 signals:
  // A later start asked this copy to come to the front.
  void activationRequested();

 private:
  void readRequests();

  QString serverName_;
  QLocalServer* server_ = nullptr;
};

}  // namespace pellworth
