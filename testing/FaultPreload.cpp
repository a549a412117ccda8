// The failure layer's own wrappers: a library preloaded into a road's child before libfiu's POSIX
// preload (FaultSweep.h), for the calls whose failure libfiu's wrappers make unlike the kernel's.
//
// A failed close() on Linux has let the descriptor go all the same (its error only tells that
// earlier writes may be lost), and a failed closedir() has freed the stream and closed its
// descriptor. libfiu's wrappers return the failure without making the call, so a descriptor the
// program believes closed stayed open, and with it every lock taken through it: a thread that
// waited for such a lock waited for ever, a fault no real disk can cause. Here the two calls are
// made through the same failure points ("posix/io/oc/close", "posix/io/dir/closedir"), so the
// arming counts and decides them as before, and a planned failure is the real call followed by
// the planned error.
//
// The other calls libfiu fails leave nothing behind that their real failure would release (a
// failed open, opendir or fopen made nothing; a failed fdopendir leaves its descriptor with the
// caller, as the real one does), so they stay libfiu's own.
#include <dirent.h>
#include <dlfcn.h>
#include <fiu.h>

#include <cerrno>
#include <cstdint>

namespace {

// The C library's own definition of a name: the next one after this library would be libfiu's
// wrapper, which must not count the call a second time.
template <typename F>
F CLibrary(const char* name) {
  static void* const library = ::dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD);
  return reinterpret_cast<F>(library ? ::dlsym(library, name) : nullptr);
}

// Whether the arming fails this call of the point; its error then (EIO unless the plan gave one).
bool Fails(const char* point, int& error) {
  if (!fiu_fail(point)) return false;
  const auto planned = static_cast<int>(reinterpret_cast<intptr_t>(fiu_failinfo()));
  error = planned > 0 ? planned : EIO;
  return true;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int close(int fd) {
  static const auto real = CLibrary<int (*)(int)>("close");
  int error = 0;
  const bool fails = Fails("posix/io/oc/close", error);
  const int result = real(fd);
  if (!fails) return result;
  errno = error;
  return -1;
}

__attribute__((visibility("default"))) int closedir(DIR* folder) {
  static const auto real = CLibrary<int (*)(DIR*)>("closedir");
  int error = 0;
  const bool fails = Fails("posix/io/dir/closedir", error);
  const int result = real(folder);
  if (!fails) return result;
  errno = error;
  return -1;
}

}  // extern "C"
