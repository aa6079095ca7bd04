#include "SingleInstance.h"

#include "Log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <unistd.h>

#include <utility>

namespace pellworth {

namespace {

constexpr QByteArrayView kActivate = "activate\n";

QString socketName(const QString& profileFolder) {
  const QByteArray profile = QDir(profileFolder).absolutePath().toUtf8();
  const QString hash =
      QString::fromLatin1(QCryptographicHash::hash(profile, QCryptographicHash::Sha256).toHex().left(16));
  // The runtime folder is the user's own; elsewhere the shared temporary folder needs the user's id.
  // (Asked only when set: without it Qt warns and makes a folder of its own.)
  const QString runtime = qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")
                              ? QString()
                              : QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (!runtime.isEmpty()) return runtime + QStringLiteral("/pellworth-") + hash + QStringLiteral(".socket");
  return QStringLiteral("pellworth-%1-%2").arg(getuid()).arg(hash);
}

}  // namespace

SingleInstance::SingleInstance(const QString& profileFolder, QObject* parent)
    : QObject(parent), serverName_(socketName(profileFolder)) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::handOver(int timeoutMs) const {
  QLocalSocket socket;
  socket.connectToServer(serverName_);
  if (!socket.waitForConnected(timeoutMs)) return false;
  socket.write(kActivate.data(), kActivate.size());
  if (!socket.waitForBytesWritten(timeoutMs)) return false;
  // The running copy closes the connection once it has the request.
  socket.waitForDisconnected(timeoutMs);
  return true;
}

bool SingleInstance::listen() {
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(serverName_)) {
    // A socket file left by a copy that ended without cleaning up: nobody answers on it.
    QLocalServer::removeServer(serverName_);
    if (!server_->listen(serverName_)) {
      qCWarning(logCategory("general")) << "No single-instance socket:" << server_->errorString();
      return false;
    }
  }
  connect(server_, &QLocalServer::newConnection, this, &SingleInstance::readRequests);
  return true;
}

void SingleInstance::stopListening() {
  if (server_ == nullptr) return;
  server_->close();                        // removes the socket file
  delete std::exchange(server_, nullptr);  // with the connections it had taken
}

void SingleInstance::readRequests() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      if (!socket->canReadLine()) return;
      const QByteArray request = socket->readLine();
      socket->disconnectFromServer();
      if (request == kActivate) emit activationRequested();
    });
  }
}

}  // namespace pellworth
