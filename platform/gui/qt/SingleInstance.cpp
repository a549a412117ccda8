// One instance per user (see SingleInstance.h): the mutex on a lock file in the per-user instance
// folder, owned for the whole run, and a QLocalServer on a socket beside it.
#include "platform/gui/SingleInstance.h"

#include <sys/un.h>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <mutex>
#include <set>
#include <utility>

#include "platform/base/NamedMutex.h"
#include "platform/base/Paths.h"

namespace vt {

namespace {

constexpr char kActivate[] = "activate\n";
// How long a second start keeps trying to reach a first one that is still starting up.
constexpr int kConnectPatienceMs = 5000;

bool AskToActivate(const QString& path) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < kConnectPatienceMs) {
    QLocalSocket socket;
    socket.connectToServer(path);
    if (socket.waitForConnected(500)) {
      socket.write(kActivate);
      const bool written = socket.waitForBytesWritten(1000);
      socket.disconnectFromServer();
      return written;
    }
    QThread::msleep(50);
  }
  return false;
}

// The lock paths claimed by this process: a lock on a file is re-entrant for its owner, so a
// second claim in this process is told apart here.
std::mutex g_claimedMutex;
std::set<std::string> g_claimed;

// A file name made of the mutex name: letters, digits and "-_." kept, anything else '_'.
std::string FileNameOf(std::string_view name) {
  std::string out;
  for (char c : name) {
    const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_' || c == '.';
    out += kept ? c : '_';
  }
  return out;
}

}  // namespace

struct SingleInstance::Impl {
  NamedMutex mutex;
  std::unique_ptr<QLocalServer> server;
  std::function<void()> onActivate;
  std::string claimed;  // the lock path this object claimed (empty: none)
};

SingleInstance::SingleInstance() : impl_(std::make_unique<Impl>()) {}

SingleInstance::~SingleInstance() {
  if (impl_->server) impl_->server->close();
  impl_->server.reset();
  if (impl_->mutex.IsOpen()) impl_->mutex.Unlock();
  impl_->mutex.Close();
  if (!impl_->claimed.empty()) {
    std::lock_guard lock(g_claimedMutex);
    g_claimed.erase(impl_->claimed);
  }
}

std::string SingleInstance::ServerPath(std::string_view windowClass) {
  const std::string name = "/" + std::string(windowClass) + ".socket";
  std::string folder;
  if (UserInstanceFolder(&folder) && folder.size() + name.size() < sizeof(sockaddr_un::sun_path))
    return folder + name;
  if (!UserRuntimeFolder(&folder)) folder = "/tmp";
  return folder + name;
}

std::string SingleInstance::LockPath(std::string_view mutexName) {
  std::string folder;
  if (!UserInstanceFolder(&folder)) return {};
  return folder + "/" + FileNameOf(mutexName) + ".lock";
}

SingleInstance::Outcome SingleInstance::Claim(std::string_view mutexName, std::string_view windowClass,
                                              std::function<void()> onActivate) {
  const std::string lockPath = LockPath(mutexName);
  if (lockPath.empty() || !impl_->mutex.CreateOnFile(mutexName, lockPath)) return Outcome::Failed;
  const QString path = QString::fromStdString(ServerPath(windowClass));
  // The mutex is made owned: a start that finds it held, here or in another process, is a second one.
  bool claimedHere = false;
  {
    std::lock_guard lock(g_claimedMutex);
    claimedHere = g_claimed.count(lockPath) > 0;
  }
  const NamedMutex::WaitResult taken = claimedHere ? NamedMutex::WaitResult::Timeout : impl_->mutex.Lock(0);
  if (taken == NamedMutex::WaitResult::Failed) {
    impl_->mutex.Close();
    return Outcome::Failed;
  }
  if (taken == NamedMutex::WaitResult::Timeout) {
    impl_->mutex.Close();
    AskToActivate(path);
    return Outcome::Another;
  }
  {
    std::lock_guard lock(g_claimedMutex);
    g_claimed.insert(lockPath);
  }
  impl_->claimed = lockPath;
  impl_->onActivate = std::move(onActivate);
  impl_->server = std::make_unique<QLocalServer>();
  impl_->server->setSocketOptions(QLocalServer::UserAccessOption);
  QLocalServer::removeServer(path);  // a socket left by an instance that crashed
  Impl* impl = impl_.get();
  QObject::connect(impl->server.get(), &QLocalServer::newConnection, [impl] {
    while (QLocalSocket* socket = impl->server->nextPendingConnection()) {
      QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      QObject::connect(socket, &QLocalSocket::readyRead, [impl, socket] {
        while (socket->canReadLine()) {
          if (socket->readLine() == kActivate && impl->onActivate) impl->onActivate();
        }
      });
    }
  });
  // Without the socket the program still runs alone; a second start then only gives up.
  impl_->server->listen(path);
  return Outcome::First;
}

}  // namespace vt
