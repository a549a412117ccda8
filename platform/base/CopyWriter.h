// CopyWriter: a new file written from bytes in memory on a thread of its own, while the caller
// goes on with other work.
//
// The import of a small file spends about as long making its copy (a new file, its bytes handed to
// the kernel) as it spends checking and indexing the same bytes, and neither needs the other until
// the file is kept: the copy is written meanwhile. One copy at a time: the caller starts one, goes
// on, and takes its outcome (Finish) before it counts on the file, removes it or starts the next.
// The thread is started at the first copy and ends with the object. A process that may run on one
// processor only gains nothing from it (the two would take turns, paying a switch each way a copy):
// there each copy is written by Start itself.
#pragma once
#include <cstddef>
#include <memory>
#include <string>

#include "platform/base/FileTransfer.h"

namespace vt {

class CopyWriter {
 public:
  CopyWriter();
  ~CopyWriter();  // waits for a copy still being written
  CopyWriter(const CopyWriter&) = delete;
  CopyWriter& operator=(const CopyWriter&) = delete;

  // Starts WriteNewCopy(temp, bytes, size, mode, readOnly). The bytes must stay as they are until
  // Finish has returned. A copy started while another is pending finishes that one first (its
  // outcome is lost: the caller must have taken it). When no thread can be started the copy is
  // written here, before Start returns.
  void Start(const std::string& temp, const void* bytes, std::size_t size, unsigned mode, bool readOnly);
  // Waits for the copy started last and returns WriteNewCopy's outcome, with errno as it left it;
  // Ok when none was started since the last Finish.
  CopyOutcome Finish();
  // Whether a copy was started and its outcome not yet taken.
  bool Pending() const { return pending_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool pending_ = false;
};

}  // namespace vt
