// What vtstore's commands told on the error output about the files of a storage, so that a file in
// the way (a FIFO at a journal's name, say) is named once: in the line that says what it stopped,
// not again in the closing list of every file the databases were refused.
#pragma once
#include <string>

namespace vtstore_cli {

// Prints "vtstore: <text>" on the error output and keeps the text.
void TellProblem(const std::string& text);
// Whether a line told so far holds words (a file named in the way).
bool ProblemTold(const std::string& words);

}  // namespace vtstore_cli
