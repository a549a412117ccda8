// `vtstore query` (see QueryCommand.h).
#include "tools/vtstore/QueryCommand.h"

#include <charconv>
#include <cstdio>
#include <ostream>
#include <streambuf>
#include <type_traits>

#include "platform/base/FileSystem.h"
#include "store/COperationLog.h"
#include "store/CSearchConditionStore.h"
#include "store/CVTDataStorage.h"
#include "store/CVTDataStorageManager.h"
#include "store/CVTGraphManager.h"
#include "store/CatalogueQueries.h"

namespace vtstore_cli {

namespace {

// Names indexed by list kind, so a name's index is the kind it stands for ("tags" gives 2). Entry
// 0 is never matched by the loop in ParseQueryArguments, which starts at 1, so a kind of 0 there
// means no name matched.
constexpr const char* kKindNames[] = {"",      "instruments", "tags",  "alarms", "groups",    "messages",
                                      "files", "batches",     "trash", "graphs", "conditions"};

// The column a keyword matches when no target is given.
int UsualTarget(int kind) {
  // Instruments and conditions, like any other kind, fall to SEARCH_NONE.
  switch (kind) {
    case LIST_TAGS:
    case LIST_ALARMS:
      return SEARCH_TAG_NAME;
    case LIST_DISPLAY_GROUPS:
      return SEARCH_GROUP_NAME;
    case LIST_MESSAGES:
      return SEARCH_MESSAGE_TEXT;
    case LIST_FILES:
    case LIST_TRASH:
      return SEARCH_FILE_NAME;
    case LIST_BATCHES:
      return SEARCH_BATCH_NAME;
    case LIST_GRAPHS:
      return SEARCH_GRAPH_NAME;
    default:
      return SEARCH_NONE;
  }
}

// Accepts only text that is wholly a number. "12x" fails because parsing stops before the end, and
// empty text fails too. A leading '-' is read for signed types, but '+' and spaces are not.
template <typename T>
bool ParseNumber(const std::string& text, T& value) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && p == end && !text.empty();
}

// One of the C library's output files as a stream. The query prints through it, not through
// std::cout: a program that includes <iostream> makes the standard streams before main, and every
// vtstore command would pay for them (their locales and buffers), not only the query.
class FileOutput : public std::streambuf {
 public:
  // No buffer is set, so every character goes straight to the FILE through overflow or xsputn.
  // Output keeps its order with printf and is covered by main's fflush and ferror check of stdout.
  explicit FileOutput(std::FILE* file) : file_(file) {}

 protected:
  int_type overflow(int_type c) override {
    // An end-of-file argument asks for a flush, not a write, so success is returned with nothing
    // written.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    return std::fputc(traits_type::to_char_type(c), file_) == EOF ? traits_type::eof() : c;
  }
  // A count short of n makes the ostream set badbit.
  std::streamsize xsputn(const char* text, std::streamsize n) override {
    return std::streamsize(std::fwrite(text, 1, std::size_t(n), file_));
  }

 private:
  std::FILE* file_;
};

// Writes the fields of one row, tab-separated; texts as the operation log writes them, their
// control characters as "\xHH": a name or a message a recorder wrote would otherwise reach the
// terminal as escapes, or end the row and forge another.
class Line {
 public:
  explicit Line(std::ostream& out) : out_(out) {}
  // A temporary Line ends its row when the full expression ends, so each `Line(out) << ...`
  // statement prints exactly one row.
  ~Line() { out_ << '\n'; }
  template <typename T>
  Line& operator<<(const T& value) {
    // A tab goes before every field but the first.
    if (!first_) out_ << '\t';
    first_ = false;
    // Strings, and anything convertible to one, are escaped. Numbers are printed as they are.
    if constexpr (std::is_convertible_v<const T&, std::string>)
      out_ << COperationLog::EscapeForLine(value);
    else
      out_ << value;
    return *this;
  }

 private:
  std::ostream& out_;
  bool first_ = true;
};

// Prints every row of the list; returns how the rows ended: STORE_OK when they all came, else the
// result of the step or read that failed.
int PrintRows(int kind, CatalogueCursor& cursor, std::ostream& out) {
  const CatalogueRow& r = GetCatalogueRow();
  // The fetches hand back the numbers they give by reference in a to d. The other columns are read
  // from r.
  int a = 0, b = 0, c = 0, d = 0;
  switch (kind) {
    case LIST_INSTRUMENTS: {
      // Instruments are read straight from the cursor, as four text columns per row. whole is
      // false when there is no cursor or ForEachCatalogueRow reports that not every row came.
      const bool whole = cursor && ForEachCatalogueRow(*cursor, [&] {
                           Line line(out);
                           for (int i = 0; i < 4; ++i) {
                             std::string text;
                             cursor->GetText(i, text);
                             line << text;
                           }
                           return true;
                         });
      cursor.reset();
      // This branch gives STORE_FAILED, not the failing step's own result.
      return whole ? STORE_OK : STORE_FAILED;
    }
    case LIST_TAGS:
      // Each loop ends when a fetch returns false. Whether that was the end of the rows or a
      // failed read is left to GetLastFetchResult.
      while (FetchTagListRow(cursor, a, b))
        Line(out) << r.tagName << r.tagNo << r.channelName << r.startTime << r.stopTime << r.channelInterval
                  << a << b << r.instrumentName << r.recorderType << r.batchName << r.batchGuid << r.serialNo
                  << r.channelNo;
      break;
    case LIST_ALARMS:
      while (FetchAlarmListRow(cursor, a, b, c, d))
        Line(out) << a << b << c << r.alarmTime << r.tagName << r.tagNo << r.channelName << d
                  << r.instrumentName << r.recorderType << r.batchName << r.batchGuid << r.serialNo
                  << r.channelNo << r.fileId;
      break;
    case LIST_DISPLAY_GROUPS:
      while (FetchDisplayGroupListRow(cursor, a, b, c))
        Line(out) << r.groupName << r.startTime << r.stopTime << a << b << r.instrumentName << r.recorderType
                  << r.batchName << r.batchGuid << r.serialNo << c;
      break;
    case LIST_MESSAGES:
      while (FetchMessageListRow(cursor, a))
        Line(out) << r.messageText << r.userName << r.messageTime << r.writeGroupText << a << r.instrumentName
                  << r.recorderType << r.batchName << r.batchGuid << r.serialNo << r.messageId;
      break;
    case LIST_FILES:
      while (FetchFileListRow(cursor, a, b))
        Line(out) << r.fileName << r.startTime << r.stopTime << a << b << r.instrumentName << r.recorderType
                  << r.batchName << r.batchGuid << r.serialNo << r.fileId;
      break;
    case LIST_BATCHES:
      while (FetchBatchListRow(cursor, a, b, c))
        Line(out) << r.startTime << r.stopTime << a << b << r.instrumentName << r.recorderType << r.batchName
                  << c << r.batchGuid << r.serialNo;
      break;
    case LIST_TRASH:
      while (FetchTrashRow(cursor)) Line(out) << r.filePath << r.fileName << r.deletionTime;
      break;
    case LIST_GRAPHS:
      while (FetchGraphRow(cursor)) Line(out) << r.graphName << r.editTime;
      break;
    case LIST_CONDITIONS:
      while (FetchConditionRow(cursor)) Line(out) << r.conditionName << r.saveTime;
      break;
  }
  // A kind not in the switch also reaches here, with nothing printed.
  return GetLastFetchResult();
}

}  // namespace

// args has no "query": RunQueryCommand passes what followed it. args[0] is the storage, args[1]
// the kind, and the rest come in flag and value pairs.
bool ParseQueryArguments(const std::vector<std::string>& args, QueryOptions& o, std::string& error) {
  if (args.size() < 2) {
    error = "query needs a storage and a list kind";
    return false;
  }
  o.storage = args[0];
  o.kind = 0;
  for (int k = 1; k <= LIST_CONDITIONS; ++k)
    if (args[1] == kKindNames[k]) o.kind = k;
  // Failing a name, the kind may be its number. A number outside 1 to LIST_CONDITIONS, or any
  // other text, is refused.
  if (o.kind == 0 && (!ParseNumber(args[1], o.kind) || o.kind < 1 || o.kind > LIST_CONDITIONS)) {
    error = "unknown list kind '" + args[1] + "'";
    return false;
  }
  // A flag left last with no value is refused, not ignored.
  for (std::size_t i = 2; i < args.size(); i += 2) {
    const std::string& flag = args[i];
    if (i + 1 >= args.size()) {
      error = flag + " needs a value";
      return false;
    }
    const std::string& value = args[i + 1];
    int64_t number = 0;
    if (flag == "--serial") {
      o.serial = value;
    } else if (flag == "--keyword") {
      o.keyword = value;
    } else if ((flag == "--from" || flag == "--to") && ParseNumber(value, number)) {
      (flag == "--from" ? o.from : o.to) = number;
    } else if (flag == "--target" && ParseNumber(value, o.target)) {
    } else if (flag == "--sort" && ParseNumber(value, o.sort) && o.sort != 0) {
      // The sign gives the direction and the size the column: "-3" sorts column 3 with direction
      // 2, and "3" column 3 with direction 1. Zero is refused.
      o.direction = o.sort > 0 ? 1 : 2;
      o.sort = o.sort > 0 ? o.sort : -o.sort;
    } else {
      error = "cannot use " + flag + " " + value;
      return false;
    }
  }
  // The range must be given whole or not at all.
  if (o.from.has_value() != o.to.has_value()) {
    error = "--from and --to go together";
    return false;
  }
  return true;
}

int QueryStorageFolder(const std::string& folder, const QueryOptions& o, std::ostream& out,
                       std::ostream& err) {
  // The storage is opened at the folder directly, not through the manager.
  CVTDataStorage storage;
  CVTGraphManager graphs;
  CSearchConditionStore conditions;
  // sources points at the three locals above. cursor is declared after them, so it is destroyed
  // first.
  vt::CatalogueSources sources{&storage, &graphs, &conditions};
  if (int rc = storage.OpenAt(folder); rc != STORE_OK) {
    err << "vtstore: cannot open the storage in " << folder << " (result " << rc << ")\n";
    return 1;
  }
  // The saved graphs and conditions are opened (and so created) only when asked for.
  if (o.kind == LIST_GRAPHS) {
    graphs.SetDataStorage(&storage);
    graphs.Open();
  }
  if (o.kind == LIST_CONDITIONS) conditions.OpenInFolder(folder);

  // A --target of 0 or more wins. Without one, a keyword searches the kind's usual column, and
  // otherwise nothing is targeted.
  const int target = o.target >= 0 ? o.target : o.keyword ? UsualTarget(o.kind) : SEARCH_NONE;
  CatalogueCursor cursor;
  if (!OpenListQuery(sources, o.keyword, cursor, o.kind, o.serial, o.sort, o.direction, o.from, o.to, target,
                     0)) {
    err << "vtstore: the query of list " << o.kind << " failed or found nothing to match\n";
    return 1;
  }
  // Rows printed before a failed read stay printed, so the error says they are not all.
  if (int rc = PrintRows(o.kind, cursor, out); rc != STORE_OK) {
    err << "vtstore: reading the rows of list " << o.kind << " failed (result " << rc
        << "); the rows printed are not all\n";
    return 1;
  }
  return 0;
}

int RunQueryCommand(CVTDataStorageManager& manager, const std::vector<std::string>& args) {
  QueryOptions options;
  std::string error;
  if (!ParseQueryArguments(args, options, error)) {
    std::fprintf(stderr, "vtstore: %s\n", error.c_str());
    return 2;
  }
  std::string folder;
  // A name the manager does not know, or one with an empty folder, is tried as a folder path. This
  // lets a storage outside the data root's list be queried.
  if (manager.GetStorageFolder(options.storage, folder) != STORE_OK || folder.empty()) {
    if (!vt::FolderExists(options.storage)) {
      std::fprintf(stderr, "vtstore: no storage '%s'\n", options.storage.c_str());
      return 1;
    }
    folder = options.storage;
  }
  // The streams write through stdout and stderr themselves, so main's check of stdout covers the
  // rows.
  FileOutput outFile(stdout), errFile(stderr);
  std::ostream out(&outFile), err(&errFile);
  return QueryStorageFolder(folder, options, out, err);
}

}  // namespace vtstore_cli
