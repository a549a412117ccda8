// DataBlockVerdicts: what this process knows of the checksum of a newer recorder file's data
// block, by the file's identity (device, inode, size, change time). The data block holds every
// record of a recording, so its checksum costs a read of the whole file: a file whose verdict is
// known is not read again to learn it, however often its reader opens. A file written, cut or
// replaced since has another identity and is checked afresh. Safe to use from any thread.
#pragma once
#include "platform/base/ReadOnlyFile.h"

namespace vt {

class DataBlockVerdicts {
 public:
  enum class Verdict { Unknown, Sound, Damaged };

  static Verdict Find(const FileContentIdentity& file);
  static void Keep(const FileContentIdentity& file, bool sound);
  // Tests: forgets every verdict.
  static void ForgetAllForTests();
};

}  // namespace vt
