// One running instance per user: the mutex "<title>_MUTEX" tells whether another instance runs,
// and a local socket named after the main window class lets a second start ask the first one to
// bring its main window to the front.
//
// The mutex is a lock on a file in the user's instance folder (UserInstanceFolder, Paths.h), a
// place that is the same at every start: a runtime folder in /tmp may be another one at the next
// start (once another user's folder of the first name there is gone), and a lock there would let
// a second instance run beside the first. The socket lies in the same folder, so that a second
// start finds the first one's socket where the first one made it.
//
// The first instance keeps the mutex and listens for the rest of its run; a later start finds
// the name taken, connects (retrying while the first one is still starting up), sends its
// request and gives up. When the mutex cannot be made at all the start is refused without
// asking anybody.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vt {

class SingleInstance {
 public:
  enum class Outcome {
    First,    // this process is the instance; it holds the mutex and listens
    Another,  // another instance runs; it was asked to come to the front
    Failed,   // the mutex could not be made
  };

  SingleInstance();
  // Stops listening and closes the mutex.
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // onActivate runs on the user-interface thread when a later start asks (First only).
  Outcome Claim(std::string_view mutexName, std::string_view windowClass, std::function<void()> onActivate);

  // The local socket's path for a window class (in the per-user instance folder; in the runtime
  // folder when that path would be too long for a socket).
  static std::string ServerPath(std::string_view windowClass);
  // The lock file of a mutex name (in the per-user instance folder); empty without that folder.
  static std::string LockPath(std::string_view mutexName);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vt
