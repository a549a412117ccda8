// Counts of the system calls that make the cost of a durable store, kept by this process as it
// runs: flushes of a file or folder (fsync, fdatasync), flushes of a file system (syncfs), renames
// and links, deletions, opens, reads and writes with their bytes. The benchmark's own executable
// defines these calls (SystemCallCounts.cpp) and passes each to the C library's, counting it, so
// that every library of the process calls through the counter; the executable exports them for
// that. On a shared, loaded machine the elapsed time of a step is noisy; these counts are not, and
// a per-file cost that grows shows in them as surely as in the time.
#pragma once
#include <cstdint>

namespace vt::bench {

struct SystemCallCounts {
  uint64_t flushes = 0;            // fsync and fdatasync
  uint64_t fileSystemFlushes = 0;  // syncfs
  uint64_t renames = 0;            // rename, renameat2 and link
  uint64_t unlinks = 0;
  uint64_t opens = 0;
  uint64_t reads = 0;   // read, pread
  uint64_t writes = 0;  // write, pwrite
  uint64_t bytesRead = 0;
  uint64_t bytesWritten = 0;
};

// The counts so far, over every thread of the process.
SystemCallCounts CurrentSystemCallCounts();
// Whether the counter sees the calls at all (a counted call has been made): false when the
// executable's definitions were not the ones the libraries bound to.
bool SystemCallsCounted();

}  // namespace vt::bench
