// DataBlockVerdicts: what this process knows of the checksums of a recorder file's large blocks,
// by the file's stamp (FileStamp: device, inode, size, modification and change time). A newer file's data
// block holds every record of a recording and its message table every operator message (a million of them
// fill a hundred megabytes); an older file's one data checksum covers everything after its header
// (kept as its records' verdict). Each checksum costs a read of its whole block, so a file whose
// verdict is known is not read again to learn it, however often its reader opens. A file written,
// cut or replaced since has another stamp and is checked afresh. Safe to use from any thread.
//
// A verdict may also be vouched for rather than learnt here: an import read every byte of the copy
// it stored, and the storage's index keeps that fact for every later process (the storage layer
// looks it up and vouches). A vouched file is read as sound without a check of its blocks, so that
// a window shows a long recording at once; but a copy can be damaged underneath without a new
// stamp (a bit flipped on the disk, a write that keeps the change time), so every process still
// checks it whole once in the background (NeedsCheck), and a reader that took the vouched verdict
// asks again at each read (Find), failing from the moment the check found damage.
#pragma once
#include "platform/base/ReadOnlyFile.h"

namespace vt {

class DataBlockVerdicts {
 public:
  // Vouched: sound by the word of the import that stored the copy, not yet checked by this process.
  enum class Verdict { Unknown, Vouched, Sound, Damaged };
  enum class Block { Records, Messages };

  static Verdict Find(const FileStamp& file, Block block = Block::Records);
  static void Keep(const FileStamp& file, bool sound, Block block = Block::Records);
  // Keep for a file just read, when it is still the one opened: what was read is then what it
  // holds. A file changed or replaced since gets no verdict.
  static void KeepIfUnchanged(const ReadOnlyFile& file, bool sound, Block block = Block::Records);
  // A file checked whole where it was written (an import's copy): every block vouched for, unless
  // this process knows the block's verdict already.
  static void Vouch(const FileStamp& file);
  // Whether a block of the file has no verdict learnt here (unknown or only vouched): a check of
  // the whole file would tell this process something.
  static bool NeedsCheck(const FileStamp& file);
  // Tests: forgets every verdict.
  static void ForgetAllForTests();
};

}  // namespace vt
