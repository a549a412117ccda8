// The counting system calls of the import benchmark (see SystemCallCounts.h). Each definition
// finds the C library's own function once (the next definition after this executable's) and
// calls it with the same arguments; the counts are atomic, for the calls of any thread.
//
// The fortified inline wrappers of the C library's headers would define open() here a second
// time: they are not wanted in this file.
#undef _FORTIFY_SOURCE
#include "bench/import/SystemCallCounts.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>

namespace {

std::atomic<uint64_t> flushes{0}, fileSystemFlushes{0}, renames{0}, unlinks{0}, opens{0}, reads{0}, writes{0},
    bytesRead{0}, bytesWritten{0};

// The C library's definition of name, looked up once per call site.
template <typename F>
F Next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

void Add(std::atomic<uint64_t>& counter, uint64_t n = 1) { counter.fetch_add(n, std::memory_order_relaxed); }

// The mode an open passes after its flags (only with these flags does the caller pass one), read
// from the open's started argument list.
mode_t ModeArgument(int flags, va_list args) {
  return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(args, mode_t) : 0;
}

// A read or write through next, counted with the bytes it moved.
template <typename F, typename... Args>
ssize_t CountedTransfer(F next, std::atomic<uint64_t>& calls, std::atomic<uint64_t>& bytes, Args... args) {
  Add(calls);
  const ssize_t n = next(args...);
  if (n > 0) Add(bytes, uint64_t(n));
  return n;
}

}  // namespace

extern "C" {

int fsync(int fd) {
  static const auto next = Next<int (*)(int)>("fsync");
  Add(flushes);
  return next(fd);
}

int fdatasync(int fd) {
  static const auto next = Next<int (*)(int)>("fdatasync");
  Add(flushes);
  return next(fd);
}

int syncfs(int fd) {
  static const auto next = Next<int (*)(int)>("syncfs");
  Add(fileSystemFlushes);
  return next(fd);
}

int rename(const char* from, const char* to) {
  static const auto next = Next<int (*)(const char*, const char*)>("rename");
  Add(renames);
  return next(from, to);
}

int renameat2(int fromFd, const char* from, int toFd, const char* to, unsigned int flags) {
  static const auto next = Next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
  Add(renames);
  return next(fromFd, from, toFd, to, flags);
}

int link(const char* from, const char* to) {
  static const auto next = Next<int (*)(const char*, const char*)>("link");
  Add(renames);
  return next(from, to);
}

int unlink(const char* path) {
  static const auto next = Next<int (*)(const char*)>("unlink");
  Add(unlinks);
  return next(path);
}

int open(const char* path, int flags, ...) {
  static const auto next = Next<int (*)(const char*, int, ...)>("open");
  Add(opens);
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeArgument(flags, args);
  va_end(args);
  return next(path, flags, mode);
}

// A library built for large files binds open64, which on this platform is open under another name.
int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeArgument(flags, args);
  va_end(args);
  return open(path, flags, mode);
}

int openat(int folder, const char* path, int flags, ...) {
  static const auto next = Next<int (*)(int, const char*, int, ...)>("openat");
  Add(opens);
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeArgument(flags, args);
  va_end(args);
  return next(folder, path, flags, mode);
}

ssize_t read(int fd, void* buffer, size_t count) {
  static const auto next = Next<ssize_t (*)(int, void*, size_t)>("read");
  return CountedTransfer(next, reads, bytesRead, fd, buffer, count);
}

// pread and pread64 are one function of the C library under two names; a library may bind either.
ssize_t pread64(int fd, void* buffer, size_t count, off_t offset) {
  static const auto next = Next<ssize_t (*)(int, void*, size_t, off_t)>("pread64");
  return CountedTransfer(next, reads, bytesRead, fd, buffer, count, offset);
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
  static const auto next = Next<ssize_t (*)(int, void*, size_t, off_t)>("pread");
  return CountedTransfer(next, reads, bytesRead, fd, buffer, count, offset);
}

ssize_t write(int fd, const void* buffer, size_t count) {
  static const auto next = Next<ssize_t (*)(int, const void*, size_t)>("write");
  return CountedTransfer(next, writes, bytesWritten, fd, buffer, count);
}

ssize_t pwrite64(int fd, const void* buffer, size_t count, off_t offset) {
  static const auto next = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite64");
  return CountedTransfer(next, writes, bytesWritten, fd, buffer, count, offset);
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
  static const auto next = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  return CountedTransfer(next, writes, bytesWritten, fd, buffer, count, offset);
}

}  // extern "C"

namespace vt::bench {

SystemCallCounts CurrentSystemCallCounts() {
  SystemCallCounts c;
  c.flushes = flushes.load();
  c.fileSystemFlushes = fileSystemFlushes.load();
  c.renames = renames.load();
  c.unlinks = unlinks.load();
  c.opens = opens.load();
  c.reads = reads.load();
  c.writes = writes.load();
  c.bytesRead = bytesRead.load();
  c.bytesWritten = bytesWritten.load();
  return c;
}

bool SystemCallsCounted() { return opens.load() > 0 && flushes.load() > 0; }

}  // namespace vt::bench
