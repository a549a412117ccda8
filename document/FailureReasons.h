// What a failure box tells below its message: the reason a failed step had, on a line of its own.
// A box whose message is fixed ("File could not be opened.") keeps it, and the line below says why
// in the system's words ("Permission denied") or, where the reason is one of the store's result
// codes, in the words the message catalogue already has for that case, so that no failure a user
// can meet from a menu is only "failed" while its reason is known. The program's boxes and the
// graph window's use it alike, so it lives below both.
#pragma once
#include <string>

#include "platform/base/WindowHandles.h"

namespace vt {

// The catalogue's words for a store result whose case it has a message for (a storage that cannot
// be reached, a damaged or newer index, the limits), the system's for a full disk; empty for any
// other result.
std::string StoreResultWords(int result);

// The reason of a failed step: the system's words for the error (errno) a call of it met, else
// StoreResultWords of its result; empty when neither is known.
std::string FailureWords(int result, int systemError);

// Shows message key with reason on a line below it, or alone when reason is empty; returns the
// button that closed the box.
int DisplayMessageWithReason(WindowHandle owner, int key, unsigned int type, const std::string& reason);

}  // namespace vt
