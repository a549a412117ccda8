// DataBlockVerdicts: what this process knows of the checksums of a recorder file's large blocks,
// by the file's identity (device, inode, size, change time). A newer file's data block holds
// every record of a recording and its message table every operator message (a million of them
// fill a hundred megabytes); an older file's one data checksum covers everything after its header
// (kept as its records' verdict). Each checksum costs a read of its whole block, so a file whose
// verdict is known is not read again to learn it, however often its reader opens. A file written,
// cut or replaced since has another identity and is checked afresh. Safe to use from any thread.
#pragma once
#include "platform/base/ReadOnlyFile.h"

namespace vt {

class DataBlockVerdicts {
 public:
  enum class Verdict { Unknown, Sound, Damaged };
  enum class Block { Records, Messages };

  static Verdict Find(const FileContentIdentity& file, Block block = Block::Records);
  static void Keep(const FileContentIdentity& file, bool sound, Block block = Block::Records);
  // Keep for a file just read, when it is still the one opened: what was read is then what it
  // holds. A file changed or replaced since gets no verdict.
  static void KeepIfUnchanged(const ReadOnlyFile& file, bool sound, Block block = Block::Records);
  // A file checked whole (an import's copy): every block sound.
  static void KeepWholeFileSound(const FileContentIdentity& file);
  // Tests: forgets every verdict.
  static void ForgetAllForTests();
};

}  // namespace vt
