// Announcement: tells a screen reader what an action did where no focus, name or value change
// says it: how many rows a search found, which files a conversion wrote, where a key set the
// cursors. A reader hears it once, as it hears a desktop notification, and it moves no focus.
// Nothing is sent while no assistive client listens.
#pragma once
#include <string>

namespace vt {

// Speaks text (UTF-8) to a listening screen reader; an empty text says nothing.
void Announce(const std::string& text);

}  // namespace vt
