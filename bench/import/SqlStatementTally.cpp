// The engine's statements counted (see SqlStatementTally.h). The executable defines the engine's
// sqlite3_open_v2, so that every library of the process opens through it: it calls the engine's own
// definition (the next one after this executable's) and sets a trace on the connection opened,
// which counts a statement's end (with the rows its run wrote: the engine's change count of the
// connection, taken for statements that write), and each row a statement gives back. Only while a
// tally is on are the connections traced: the executable's close takes a connection off the list
// of those open. The counts are kept under a lock: the worker's thread opens and runs its own
// connections.
#include "bench/import/SqlStatementTally.h"

#include <dlfcn.h>
#include <sqlite3.h>
#include <stdio.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <vector>

namespace {

std::mutex lock;
std::map<std::string, vt::bench::SqlStatementCounts>* current = nullptr;  // under lock
// The connections open, whose trace a tally sets and takes off again: a connection traced when
// no tally is on would pay the trace in the timed runs (the engine reads the clock for every
// statement it profiles).
std::set<sqlite3*> connections;  // under lock
std::atomic<bool> opened{false};

// A statement's text as prepared (its parameters unexpanded), or empty.
std::string TextOf(sqlite3_stmt* statement) {
  const char* text = sqlite3_sql(statement);
  return text ? text : "";
}

int Trace(unsigned kind, void*, void* p, void*) {
  auto* statement = static_cast<sqlite3_stmt*>(p);
  std::lock_guard<std::mutex> guard(lock);
  if (!current) return 0;
  vt::bench::SqlStatementCounts& c = (*current)[TextOf(statement)];
  if (kind == SQLITE_TRACE_ROW) {
    ++c.rowsRead;
  } else if (kind == SQLITE_TRACE_PROFILE) {
    ++c.runs;
    c.vmSteps += uint64_t(sqlite3_stmt_status(statement, SQLITE_STMTSTATUS_VM_STEP, 1));
    // A statement's own rows: the engine's count of the last insert, update or delete ended on
    // the connection, which this one is when it writes.
    if (!sqlite3_stmt_readonly(statement)) {
      const std::string text = TextOf(statement);
      const bool changes = text.rfind("INSERT", 0) == 0 || text.rfind("UPDATE", 0) == 0 ||
                           text.rfind("DELETE", 0) == 0 || text.rfind("REPLACE", 0) == 0;
      if (changes) c.rowsWritten += uint64_t(sqlite3_changes(sqlite3_db_handle(statement)));
    }
  }
  return 0;
}

// The first word of a statement, in capitals: its kind.
std::string KindOf(const std::string& text) {
  std::size_t begin = text.find_first_not_of(" \t\n");
  if (begin == std::string::npos) return "(empty)";
  std::size_t end = text.find_first_of(" \t\n;(", begin);
  std::string kind = text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
  for (char& ch : kind) ch = char(toupper(static_cast<unsigned char>(ch)));
  return kind;
}

// The table an INSERT, UPDATE or DELETE writes, or empty.
std::string TableOf(const std::string& text) {
  const std::string kind = KindOf(text);
  std::string rest;
  std::size_t at = std::string::npos;
  if (kind == "INSERT" || kind == "REPLACE") {
    at = text.find("INTO ");
    if (at != std::string::npos) at += 5;
  } else if (kind == "UPDATE") {
    at = text.find("UPDATE ") + 7;
    if (text.compare(at, 3, "OR ") == 0) at = text.find(' ', at + 3) + 1;
  } else if (kind == "DELETE") {
    at = text.find("FROM ");
    if (at != std::string::npos) at += 5;
  }
  if (at == std::string::npos) return "";
  at = text.find_first_not_of(' ', at);
  const std::size_t end = text.find_first_of(" (;", at);
  return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// Sets the trace on db, or takes it off.
void SetTrace(sqlite3* db, bool on) {
  if (on)
    sqlite3_trace_v2(db, SQLITE_TRACE_PROFILE | SQLITE_TRACE_ROW, &Trace, nullptr);
  else
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
}

// Every connection open, traced or not as the tally is on or off.
void SetTraces(bool on) {
  for (sqlite3* db : connections) SetTrace(db, on);
}

}  // namespace

extern "C" int sqlite3_open_v2(const char* filename, sqlite3** db, int flags, const char* vfs) {
  using Open = int (*)(const char*, sqlite3**, int, const char*);
  static const auto next = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "sqlite3_open_v2"));
  const int rc = next(filename, db, flags, vfs);
  if (*db) {
    opened = true;
    std::lock_guard<std::mutex> guard(lock);
    connections.insert(*db);
    if (current) SetTrace(*db, true);
  }
  return rc;
}

extern "C" int sqlite3_close(sqlite3* db) {
  using Close = int (*)(sqlite3*);
  static const auto next = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "sqlite3_close"));
  const int rc = next(db);
  if (rc == SQLITE_OK) {
    std::lock_guard<std::mutex> guard(lock);
    connections.erase(db);
  }
  return rc;
}

extern "C" int sqlite3_close_v2(sqlite3* db) {
  using Close = int (*)(sqlite3*);
  static const auto next = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "sqlite3_close_v2"));
  // A connection closed so is a zombie until its last statement goes: it is no longer ours.
  {
    std::lock_guard<std::mutex> guard(lock);
    connections.erase(db);
  }
  return next(db);
}

namespace vt::bench {

SqlStatementTally::SqlStatementTally() {
  std::lock_guard<std::mutex> guard(lock);
  current = &counts_;
  SetTraces(true);
}

SqlStatementTally::~SqlStatementTally() { Stop(); }

const std::map<std::string, SqlStatementCounts>& SqlStatementTally::Stop() {
  std::lock_guard<std::mutex> guard(lock);
  if (current == &counts_) {
    current = nullptr;
    SetTraces(false);
  }
  return counts_;
}

bool SqlStatementTally::Traced() { return opened; }

void PrintStatementsPerFile(const char* label, const std::map<std::string, SqlStatementCounts>& counts,
                            int files) {
  if (!SqlStatementTally::Traced()) {
    printf("%s: the engine's open was not this executable's: no statement counted\n", label);
    return;
  }
  const double n = double(std::max(files, 1));
  std::map<std::string, SqlStatementCounts> byKind, byTable;
  SqlStatementCounts all;
  for (const auto& [text, c] : counts) {
    SqlStatementCounts& k = byKind[KindOf(text)];
    k.runs += c.runs;
    k.rowsRead += c.rowsRead;
    k.rowsWritten += c.rowsWritten;
    k.vmSteps += c.vmSteps;
    all.runs += c.runs;
    all.rowsRead += c.rowsRead;
    all.rowsWritten += c.rowsWritten;
    all.vmSteps += c.vmSteps;
    const std::string table = TableOf(text);
    if (!table.empty()) {
      SqlStatementCounts& t = byTable[table + " (" + KindOf(text) + ")"];
      t.runs += c.runs;
      t.rowsWritten += c.rowsWritten;
    }
  }
  printf("%s: statements per file %.2f, rows given back %.2f, rows written %.2f, engine steps %.0f\n", label,
         double(all.runs) / n, double(all.rowsRead) / n, double(all.rowsWritten) / n,
         double(all.vmSteps) / n);
  std::string line;
  char one[160];
  for (const auto& [kind, c] : byKind) {
    snprintf(one, sizeof one, "%s%s %.2f (%.2f rows back, %.0f steps)", line.empty() ? "" : ", ",
             kind.c_str(), double(c.runs) / n, double(c.rowsRead) / n, double(c.vmSteps) / n);
    line += one;
  }
  printf("%s: statements per file by kind: %s\n", label, line.c_str());
  line.clear();
  for (const auto& [table, c] : byTable) {
    snprintf(one, sizeof one, "%s%s %.3f in %.3f runs", line.empty() ? "" : ", ", table.c_str(),
             double(c.rowsWritten) / n, double(c.runs) / n);
    line += one;
  }
  printf("%s: rows written per file by table: %s\n", label, line.c_str());
  // Every statement run at least once in a hundred files, the most runs first.
  std::vector<std::pair<std::string, SqlStatementCounts>> most(counts.begin(), counts.end());
  std::sort(most.begin(), most.end(),
            [](const auto& a, const auto& b) { return a.second.runs > b.second.runs; });
  for (std::size_t i = 0; i < most.size() && double(most[i].second.runs) / n >= 0.01; ++i) {
    const std::string& text = most[i].first;
    printf("%s:   %.3f runs, %.3f rows back, %.3f rows written, %.0f steps a file: %.110s%s\n", label,
           double(most[i].second.runs) / n, double(most[i].second.rowsRead) / n,
           double(most[i].second.rowsWritten) / n, double(most[i].second.vmSteps) / n, text.c_str(),
           text.size() > 110 ? "..." : "");
  }
}

}  // namespace vt::bench
