// The engine's statements of a stretch of a run, counted: each statement text's runs, the rows it
// gave back and the rows it wrote (inserted, changed, deleted), over every connection the process
// opens. The benchmark's executable defines the engine's open and close (SqlStatementTally.cpp),
// passes them on to the engine's own and keeps the connections open, each traced only while a
// tally is on. The trace costs time: a tallied run is a run of its own, never a timed one. What
// the import writes and reads per file is told by these counts, not by the machine's load.
#pragma once
#include <cstdint>
#include <map>
#include <string>

namespace vt::bench {

// One statement text's counts.
struct SqlStatementCounts {
  uint64_t runs = 0;         // each run from its first step to its end or reset
  uint64_t rowsRead = 0;     // the rows it gave back
  uint64_t rowsWritten = 0;  // the rows its run inserted, changed or deleted
  uint64_t vmSteps = 0;      // the engine's virtual machine steps of its runs: its work, roughly
};

class SqlStatementTally {
 public:
  // Starts counting (every connection opened in this process, already or later); one tally at a
  // time.
  SqlStatementTally();
  // Stops counting.
  ~SqlStatementTally();
  SqlStatementTally(const SqlStatementTally&) = delete;
  SqlStatementTally& operator=(const SqlStatementTally&) = delete;

  // Stops counting and takes the counts: by statement text (its parameters as '?').
  const std::map<std::string, SqlStatementCounts>& Stop();
  // Whether the engine's open of this executable was the one the libraries called (false: nothing
  // could be counted).
  static bool Traced();

 private:
  std::map<std::string, SqlStatementCounts> counts_;
};

// Prints the counts per file: the runs and rows by kind of statement (the first word of its
// text), the rows written by table, and the statements of the most runs.
void PrintStatementsPerFile(const char* label, const std::map<std::string, SqlStatementCounts>& counts,
                            int files);

}  // namespace vt::bench
