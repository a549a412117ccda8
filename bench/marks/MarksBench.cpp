// Benchmark of the memory and time that a recording's operator messages cost a graph window: one
// recording of 1,000,000 records of 4 channels with 1,000,000 messages written to display group 1,
// made with the recorder-file generator and imported into a storage by a child run of this
// program (so that making it leaves nothing in this process). The display group is opened in a
// graph window as a catalogue row opens it (its channels, and its messages as marks) and painted
// once; its marks, whose load the paint posts, are then made and painted. The memory the window
// holds beyond what the process held before, less the stored recording's own size, is reported
// per message at its peak and after the marks' paint; the time by steps: the document's load with
// the views' update, the first paint, and the marks' load with their paint. The marks load in
// turns of the event loop: an event posted to the loop again and again during the load shows the
// longest the window was kept from its input (target 50 ms); a tenth of the way into the load a
// mark is edited and another deleted, as their dialog does, each call timed (they act at once,
// the load going on). The window's mark list is then sorted by time over the million marks, in
// turns, with events posted meanwhile as during the load. Then the document's
// steps alone are timed on a mark manager of their own: the query of the group's write groups,
// the marks' load (with the heap its marks take, apart from the trend panel's), and the trend
// records of the group; then the reference of the load, the least it must do: the same messages
// read from the storage's index into plain structures by one query, no document. The window's
// whole marks' load (in its turns, with their paint) is held against it (target: within 3x), each
// side timed in a fresh process of its own on the same storage with its files read through into the
// page cache first, three runs a side alternated, the best of each; the load in one go and the
// window's load of the first open against the reference in this process are printed beside it. Then the same
// recording without messages (made beside it) is opened and painted the same way: the reference that does the
// least work, against which the open of the recording with its messages is held (target: within 3x). The
// first open of the process pays for what later ones find made, so both sides are opened again, warm, and the
// best of five of each is what the target holds. Last, what a user may ask for while an open's marks are
// still to be loaded (the open leaves them for after its first paint): the mark list shown, a search for the
// next mark and a conversion of a short range, each issued at once after the load of a window
// opened afresh and timed from the open to its end (the list's: its first screen of rows, checked
// against the screen after the whole load), on both recordings, best of three; each is held within
// 3x of the same request on the recording without messages.
//
// Usage: marks_bench [folder]   (default: a new folder below $TMPDIR or /tmp, removed after)
//        marks_bench --make <folder>   (the child run: makes the storage in folder)
//        marks_bench --load-side window|plain <folder>   (the child run of one side of the load's
//          line on the storage in folder: its seconds written to <folder>/<side>-side.seconds)
//        marks_bench --steps <messages> <folder> [--list] [--edit] [--sort|--sort-turns] [--cursors]
//        [--requests] [--without]   (the document's steps
//          alone on a recording of that many messages, made in folder when it holds none yet: what
//          a profiler runs; with --list the window's mark list is open before the group is added,
//          and its refresh at the load's end is part of the load; with --edit a mark is edited and
//          another deleted a tenth of the way into the load; with --sort the mark list is sorted
//          by time after the load, in turns, and then at once as it was before; --sort-turns
//          leaves out the sort at once, which a profiler takes minutes over); with --cursors the
//          cursors are stepped across the marks with the mark list open (CursorStep: each step's
//          set and broadcast, one profile part a step under callgrind); with --requests the mark
//          list, the search and the conversion are each issued during the load of a window opened
//          afresh (each a profile part of its own under callgrind); with --without --requests the
//          same requests alone on the records without messages, their reference)
#include <linux/perf_event.h>
#include <malloc.h>
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/kit/BenchGraphWindows.h"
#include "bench/kit/BenchKit.h"
#include "bench/kit/BenchStorage.h"
#include "document/CGVantrelDoc.h"
#include "document/CGVantrelGroupData.h"
#include "document/CGVantrelMarkData.h"
#include "document/DocumentTexts.h"
#include "document/SDataConvertOption.h"
#include "document/TrendConversion.h"
#include "document/ui/CGVTListScreenMark.h"
#include "document/ui/CGVantrelGraphRoot.h"
#include "document/ui/CGVantrelListRoot.h"
#include "document/ui/CVantrelDoc.h"
#include "document/ui/CVantrelViewBase.h"
#include "gadget/CGSkPageController.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "platform/gui/Application.h"
#include "platform/gui/qt/ChildFrame.h"
#include "store/CVTBatchCache.h"
#include "store/CVTDataStorage.h"
#include "store/StoredFileCheck.h"
#include "trend/CGNgGraph.h"
#include "trend/CGNgMark.h"
#include "trend/CGNgWaveform.h"

namespace {

// The whole window painted: what the update left to paint and the rest as well, so that a paint
// is a paint whatever the update invalidated.
void PaintWhole(CVantrelGraphView* view) {
  QApplication::processEvents();
  view->GetHostWindow()->Invalidate(nullptr);
  view->GetHostWindow()->UpdateWindow();
}

// A new graph window, empty and painted once, as the program opens one; null when it did not open.
CVantrelDoc* OpenEmptyWindow(vt::bench::GraphWindowSite& site, CVantrelGraphView** view) {
  auto* doc = static_cast<CVantrelDoc*>(site.Graph().OpenNewDocument());
  if (!doc) return nullptr;
  *view = static_cast<CVantrelGraphView*>(doc->GetViews()[0]);
  PaintWhole(*view);
  return doc;
}

// The instructions this thread has run in user space, as the processor counts them: what a turn
// of the event loop costs whatever else the machine runs. -1 where no counter is given (a virtual
// machine without one, or a kernel that refuses it).
class InstructionCounter {
 public:
  InstructionCounter() {
    perf_event_attr attr{};
    attr.type = PERF_TYPE_HARDWARE;
    attr.size = sizeof attr;
    attr.config = PERF_COUNT_HW_INSTRUCTIONS;
    attr.exclude_kernel = 1;
    attr.exclude_hv = 1;
    fd_ = int(syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
  }
  ~InstructionCounter() {
    if (fd_ >= 0) close(fd_);
  }
  InstructionCounter(const InstructionCounter&) = delete;
  InstructionCounter& operator=(const InstructionCounter&) = delete;
  int64_t Read() const {
    uint64_t count = 0;
    return fd_ >= 0 && read(fd_, &count, sizeof count) == ssize_t(sizeof count) ? int64_t(count) : -1;
  }

 private:
  int fd_ = -1;
};

// The heap in use: small blocks and the large ones the allocator maps on their own (blocks of
// marks among them).
size_t HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

constexpr int kChannels = 4;
constexpr int64_t kRecords = 1000000;
constexpr int64_t kMessages = 1000000;
constexpr const char* kArea = "MARKS";
// The same recording without messages: the reference.
constexpr const char* kPlainArea = "PLAIN";
// Display group 1 of the generated file holds channels 1 and 2.
constexpr int kGroupChannels[] = {1, 2};

// The size of the recorder files (".DAE") below folder, in bytes: the stored recording, without
// the storage's index.
int64_t RecordingBytes(const std::string& folder) {
  int64_t sum = 0;
  std::vector<vt::FolderEntry> entries;
  if (!vt::ListFolder(folder, entries)) return 0;
  for (const vt::FolderEntry& e : entries) {
    const std::string path = vt::JoinPath(folder, e.name);
    uint64_t size = 0;
    if (e.isFolder)
      sum += RecordingBytes(path);
    else if (e.name.size() > 4 && e.name.compare(e.name.size() - 4, 4, ".DAE") == 0 &&
             vt::GetFileSize(path, size))
      sum += int64_t(size);
  }
  return sum;
}

double MiB(long kib) { return double(kib) / 1024.0; }

// What is issued during the load of an open's marks.
// FirstPaint issues nothing: the open to its first paint alone, each side warm (the first open
// of the run pays what every later one finds made), best of kPaintRuns.
enum class Request { FirstPaint, MarkList, MarkSearch, Conversion };
constexpr Request kRequests[] = {Request::FirstPaint, Request::MarkList, Request::MarkSearch,
                                 Request::Conversion};
constexpr int kPaintRuns = 5;

const char* RequestName(Request request) {
  switch (request) {
    case Request::FirstPaint:
      return "first paint";
    case Request::MarkList:
      return "mark list";
    case Request::MarkSearch:
      return "mark search";
    case Request::Conversion:
      return "conversion";
  }
  return "";
}

// Opens the display group of the batch in a new window as a catalogue row does, issues the request
// at once after the group's load (before any paint has run the marks' load) and waits for its end.
// Seconds from the open to that end; negative, with failure set, when the window did not open or
// the request did not do its work: the mark list must show its first screen of rows, the one it
// shows after the whole load, and then a row for every mark of the document (marks of them at
// least), the search must move the cursor when there are marks, the conversion must end well. The
// conversion writes the first thousandth of the group's span (rows, and the marks in it) below
// folder.
double OpenAndRequest(vt::bench::GraphWindowSite& site, const vt::Guid& guid, Request request, int64_t marks,
                      const std::string& folder, std::string& failure) {
  auto* doc = static_cast<CVantrelDoc*>(site.Graph().OpenNewDocument());
  if (!doc) {
    failure = "the window did not open";
    return -1;
  }
  auto* view = static_cast<CVantrelGraphView*>(doc->GetViews()[0]);
  QApplication::processEvents();
  view->GetHostWindow()->UpdateWindow();
  vt::SVantrelGroupEntry entry;
  for (int c : kGroupChannels) entry.keys.push_back({guid.ToText(), c, 1});
  entry.messageGroups = {{guid.ToText(), 1}};
  CGVantrelDoc* d = doc->GetGadgetDocument();
  const auto t = std::chrono::steady_clock::now();
  bool ok = d->AddGroups({entry}, std::nullopt, std::nullopt);
  if (!ok) failure = "the group did not load";
  if (ok && marks > 0 && !d->GetLoadedMarks()->HasPendingLoads())
    printf("marks: the open loaded its marks before the %s was issued\n", RequestName(request));
  vt::View* lists = nullptr;
  // The request's end, when it is not the end of the call (the list's first screen).
  double seconds = -1;
  // Under callgrind the request is a profile part of its own, apart from the open before it.
  vt::bench::ProfileMark((std::string("the open before the ") + RequestName(request)).c_str());
  if (ok) {
    switch (request) {
      case Request::FirstPaint:
        QApplication::processEvents();
        view->GetHostWindow()->Invalidate(nullptr);
        view->GetHostWindow()->UpdateWindow();
        break;
      case Request::MarkList: {
        lists = site.List().CreateFrame(doc);
        auto* listView = dynamic_cast<CVantrelListView*>(lists);
        CGVantrelListRoot* root = listView ? listView->GetListRoot() : nullptr;
        CGVTListScreenMark* screen = root ? root->GetMarkScreen() : nullptr;
        if (!screen) {
          ok = false;
          failure = "the mark list did not open";
          break;
        }
        // The user looks at the mark page.
        root->GetPageController()->SetValue(CGVantrelListRoot::kMarkPage);
        root->LayoutTree();
        root->Redraw();
        QApplication::processEvents();
        // The request ends at the list's first screen: its rows are there once the marks loaded
        // fill it (or every mark is in), the load going on behind them. That screen must be the
        // one the list shows after the whole load.
        auto shownRows = [screen] {
          std::vector<std::vector<std::string>> texts;
          int first = 0, last = -1;
          screen->GetVisibleRows(&first, &last);
          for (int row = first; row <= last; ++row) texts.push_back(screen->GetRowTexts(row));
          return texts;
        };
        // The rows a paint at the top draws: down to the one the bottom edge cuts, and one more.
        auto screenFull = [screen] {
          int first = 0, last = -1;
          screen->GetVisibleRows(&first, &last);
          const int h = screen->GetRowHeight();
          return last - first + 1 >= (screen->Rect().Height() + h - 1) / h + 2;
        };
        while (!screenFull() && d->GetLoadedMarks()->HasPendingLoads() && vt::bench::SecondsSince(t) < 600)
          QApplication::processEvents();
        seconds = vt::bench::SecondsSince(t);
        vt::bench::ProfileMark("the mark list issued during the load");
        const bool duringLoad = d->GetLoadedMarks()->HasPendingLoads();
        std::vector<std::vector<std::string>> during = shownRows();
        // Not part of the request: the rest of the load, for the check.
        while (d->GetLoadedMarks()->HasPendingLoads() && vt::bench::SecondsSince(t) < 600)
          QApplication::processEvents();
        QApplication::processEvents();
        const std::vector<std::vector<std::string>> after = shownRows();
        // The scroll bars the later rows bring may take a row's height off the screen.
        if (during.size() > after.size()) during.resize(after.size());
        const int rows = screen->GetRowCount();
        const int held = d->GetMarkDataManager()->CountChildren();
        ok = rows == held && held >= marks && during == after && (marks == 0 || !after.empty());
        if (!ok)
          failure = "the mark list shows " + std::to_string(rows) + " rows of " + std::to_string(held) +
                    " marks, or a first screen other than after the load";
        else if (marks > 0 && !duringLoad)
          printf("marks: the mark list's first screen came only with the load's end\n");
        break;
      }
      case Request::MarkSearch: {
        const TickTime before = d->GetCursorATime();
        d->SearchMarkForward(false);
        ok = marks == 0 || d->GetCursorATime() != before;
        if (!ok) failure = "the search found no mark";
        break;
      }
      case Request::Conversion: {
        CGVantrelGroupData* group = d->GetGroup(0);
        d->LoadHeaderInfo();
        SDataConvertOption option;
        option.startTime = group->GetDataBegin();
        option.stopTime = TickTime(group->GetDataBegin().ticks +
                                   (group->GetDataEnd().ticks - group->GetDataBegin().ticks) / 1000);
        option.outputPath = vt::JoinPath(folder, "conversion.xls");
        d->SetConvertOption(option);
        int status = -1;
        d->StartConversion([&status](int result) { status = result; });
        d->WaitForConvertThread();
        ok = status == vt::kConvertOk;
        if (!ok) failure = "the conversion ended with " + std::to_string(status);
        break;
      }
    }
  }
  if (seconds < 0) seconds = vt::bench::SecondsSince(t);
  vt::bench::ProfileMark(
      request == Request::MarkList
          ? "the rest of the load after the mark list's first screen, and its check"
          : (std::string("the ") + RequestName(request) + " issued during the load").c_str());
  doc->SetModifiedFlag(false);
  if (lists) delete lists->GetFrame();
  delete view->GetFrame();
  site.Graph().ReleaseDocument(doc);
  return ok ? seconds : -1;
}

// The requests issued on one recording: seconds from the open to each one's end.
struct RequestTimes {
  double seconds[std::size(kRequests)] = {};
};

// Every request on the batch (its storage the batch cache's), each in a folder of its own below
// work; false (reported) when one fails.
bool IssueRequests(vt::bench::GraphWindowSite& site, const vt::Guid& guid, int64_t marks,
                   const std::string& work, const char* side, vt::bench::Report& report,
                   RequestTimes& times) {
  for (std::size_t i = 0; i < std::size(kRequests); ++i) {
    const std::string folder = vt::JoinPath(work, std::string("conversion-") + side + std::to_string(i));
    vt::CreateFolder(folder);
    std::string failure;
    times.seconds[i] = -1;
    // The short requests are timed best of a few, as the first paint is: one run of tens of
    // milliseconds on a shared machine tells little.
    const int runs = kRequests[i] == Request::FirstPaint ? kPaintRuns : 3;
    for (int run = 0; run < runs; ++run) {
      const double seconds = OpenAndRequest(site, guid, kRequests[i], marks, folder, failure);
      times.seconds[i] = seconds < 0 || run == 0 ? seconds : std::min(times.seconds[i], seconds);
      if (seconds < 0) break;
    }
    if (times.seconds[i] < 0) {
      report.Failed(std::string(RequestName(kRequests[i])) + " issued during the load (" + side +
                    "): " + failure);
      return false;
    }
  }
  return true;
}

// The open of display group 1 of the batch with its messages in a window opened empty: the
// group's load and the views' update, the first paint, then the marks' load that the paint
// posted, in turns of the event loop that show each turn's marks, and the paint after its end.
// Meanwhile an event is posted to the loop again and again, as input would come: the longest it
// waited is how long the window was kept from its input.
struct GroupShown {
  bool added = false;
  double load = 0, firstPaint = 0, marksShown = 0, longestWait = 0;
  int events = 0;
  // A mark edited and another deleted, as their dialog does, once a tenth of the messages are
  // marks: each call's time, and whether the load still ran after them (-1: none issued).
  double editSeconds = -1, deleteSeconds = -1;
  bool loadWentOn = false;
  int deleted = 0;
  // The pages the system gave the process afresh during the marks' load and their paint.
  long pageFaults = 0;
  // The longest waits, longest first, with the marks held when each was answered and the
  // instructions the loop ran meanwhile (-1: not counted): where in the load the event loop was
  // kept longest. The waits of the most instructions likewise: the longest turns whatever the
  // machine's load.
  struct Wait {
    double seconds;
    int marks;
    int64_t instructions;
  };
  std::vector<Wait> longest, costliest;
  static constexpr std::size_t kLongest = 5;
  void NoteWait(double seconds, int marks, int64_t instructions) {
    longestWait = std::max(longestWait, seconds);
    auto keep = [](std::vector<Wait>* waits, const Wait& w, auto more) {
      waits->push_back(w);
      std::sort(waits->begin(), waits->end(), more);
      if (waits->size() > kLongest) waits->pop_back();
    };
    const Wait w{seconds, marks, instructions};
    keep(&longest, w, [](const Wait& a, const Wait& b) { return a.seconds > b.seconds; });
    keep(&costliest, w, [](const Wait& a, const Wait& b) { return a.instructions > b.instructions; });
  }
  static std::string Text(const std::vector<Wait>& waits) {
    std::string text;
    char one[96];
    for (const Wait& w : waits) {
      if (w.instructions >= 0)
        snprintf(one, sizeof one, "%s%.1f ms (%.1f M instructions) at %d marks", text.empty() ? "" : ", ",
                 w.seconds * 1000, double(w.instructions) / 1e6, w.marks);
      else
        snprintf(one, sizeof one, "%s%.1f ms at %d marks", text.empty() ? "" : ", ", w.seconds * 1000,
                 w.marks);
      text += one;
    }
    return text;
  }
  std::string LongestText() const { return Text(longest); }
  // Empty where the processor's counter is not given.
  std::string CostliestText() const {
    return costliest.empty() || costliest.front().instructions < 0 ? std::string() : Text(costliest);
  }
};

GroupShown ShowGroupWithMarks(CVantrelDoc* doc, const vt::Guid& guid, const std::function<void()>& paint,
                              int64_t messages, bool editDuringLoad) {
  GroupShown shown;
  vt::SVantrelGroupEntry entry;
  for (int c : kGroupChannels) entry.keys.push_back({guid.ToText(), c, 1});
  entry.messageGroups = {{guid.ToText(), 1}};
  CGVantrelDoc* d = doc->GetGadgetDocument();
  auto t = std::chrono::steady_clock::now();
  shown.added = d->AddGroups({entry}, std::nullopt, std::nullopt);
  shown.load = vt::bench::SecondsSince(t);
  t = std::chrono::steady_clock::now();
  paint();
  shown.firstPaint = vt::bench::SecondsSince(t);
  t = std::chrono::steady_clock::now();
  const long faults = vt::bench::MinorPageFaults();
  const InstructionCounter counter;
  while (d->GetLoadedMarks()->HasPendingLoads() && vt::bench::SecondsSince(t) < 600) {
    const auto posted = std::chrono::steady_clock::now();
    const int64_t before = counter.Read();
    bool ran = false;
    vt::Application::PostCall([&] {
      const int64_t now = counter.Read();
      shown.NoteWait(vt::bench::SecondsSince(posted), d->GetLoadedMarks()->GetLastId(),
                     before < 0 || now < 0 ? -1 : now - before);
      ran = true;
    });
    for (int i = 0; i < 1000 && !ran; ++i) QApplication::processEvents();
    ++shown.events;
    CGVantrelMarkDataManager* marks = d->GetLoadedMarks();
    if (editDuringLoad && shown.editSeconds < 0 && marks->GetFirstChild() &&
        marks->GetLastId() - marks->GetFirstChild()->GetId() >= messages / 10) {
      auto* first = static_cast<CGVantrelMarkData*>(marks->GetFirstChild());
      const int second = marks->NextChild(first)->GetId();
      SNgMarkData record;
      first->ToNgMarkData(&record);
      record.colour ^= 0xFF;
      vt::bench::ProfileMark("before the edit during the load");
      auto edit = std::chrono::steady_clock::now();
      d->UpdateMark(record);
      shown.editSeconds = vt::bench::SecondsSince(edit);
      vt::bench::ProfileMark("the edit during the load");
      edit = std::chrono::steady_clock::now();
      d->DeleteMark(second);
      shown.deleteSeconds = vt::bench::SecondsSince(edit);
      vt::bench::ProfileMark("the delete during the load");
      shown.deleted = 1;
      shown.loadWentOn = marks->HasPendingLoads();
    }
  }
  const bool ended = !d->GetLoadedMarks()->HasPendingLoads();
  d->GetMarkDataManager();
  paint();
  if (!ended) printf("marks: the paint posted no load of the marks, or it never ended\n");
  shown.marksShown = vt::bench::SecondsSince(t);
  shown.pageFaults = vt::bench::MinorPageFaults() - faults;
  return shown;
}

// Events posted to the loop one after the other while something runs in its turns: the longest
// any waited for the loop, and which events waited longest and ran the most instructions (the
// costliest turns, whatever the machine's load; where the processor's counter is given).
class PostedWaits {
 public:
  // Under callgrind each wait's instructions are a dump of their own, named so.
  explicit PostedWaits(const char* profileLabel = nullptr) : label_(profileLabel) {
    if (label_) vt::bench::ProfileMark("before the waits");
  }
  // Posts one and runs the loop until it ran.
  void PostAndWait(const std::function<void()>& meanwhile = nullptr) {
    const auto posted = std::chrono::steady_clock::now();
    const int64_t before = counter_.Read();
    bool ran = false;
    vt::Application::PostCall([&] {
      const double seconds = vt::bench::SecondsSince(posted);
      const int64_t now = counter_.Read();
      longest_ = std::max(longest_, seconds);
      Note(&longestWaits_, Wait{seconds, before < 0 || now < 0 ? -1 : now - before, events_ + 1},
           [](const Wait& a, const Wait& b) { return a.seconds > b.seconds; });
      if (before >= 0 && now >= 0)
        Note(&costliestWaits_, Wait{seconds, now - before, events_ + 1},
             [](const Wait& a, const Wait& b) { return a.instructions > b.instructions; });
      ran = true;
    });
    if (meanwhile) meanwhile();
    for (int i = 0; i < 1000 && !ran; ++i) QApplication::processEvents();
    ++events_;
    if (label_) vt::bench::ProfileMark(label_);
  }
  double Longest() const { return longest_; }
  int Events() const { return events_; }
  // "12.0 ms (event 310 of 324), ...", with each one's instructions where counted.
  std::string LongestText() const { return Text(longestWaits_); }
  // Empty where the processor's counter is not given.
  std::string CostliestText() const { return Text(costliestWaits_); }

 private:
  struct Wait {
    double seconds;
    int64_t instructions;
    int event;
  };
  static constexpr std::size_t kKept = 3;
  template <typename More>
  static void Note(std::vector<Wait>* waits, const Wait& w, More more) {
    waits->push_back(w);
    std::sort(waits->begin(), waits->end(), more);
    if (waits->size() > kKept) waits->pop_back();
  }
  std::string Text(const std::vector<Wait>& waits) const {
    std::string text;
    char one[96];
    for (const Wait& w : waits) {
      if (w.instructions >= 0)
        snprintf(one, sizeof one, "%s%.1f ms (%.1f M instructions, event %d of %d)", text.empty() ? "" : ", ",
                 w.seconds * 1000, double(w.instructions) / 1e6, w.event, events_);
      else
        snprintf(one, sizeof one, "%s%.1f ms (event %d of %d)", text.empty() ? "" : ", ", w.seconds * 1000,
                 w.event, events_);
      text += one;
    }
    return text;
  }
  const char* label_;
  const InstructionCounter counter_;
  double longest_ = 0;
  int events_ = 0;
  std::vector<Wait> longestWaits_, costliestWaits_;
};

// The marks put back in the order the load linked them (their ids'), as a sort starts from after
// a load; or shuffled, as after a sort by another column of marks that came out of time order.
void PutInOrder(CGVantrelMarkDataManager* marks, bool shuffled) {
  std::vector<CGCore*> held;
  for (CGCore* c = marks->GetFirstChild(); c; c = marks->NextChild(c)) held.push_back(c);
  std::sort(held.begin(), held.end(), [](CGCore* a, CGCore* b) { return a->GetId() < b->GetId(); });
  if (shuffled) std::shuffle(held.begin(), held.end(), std::mt19937(20261214));
  for (CGCore* c : held) {
    c->Detach();
    c->LinkAsLastChild(marks);
  }
}

// The window's mark list sorted by time, as clicks on its header sort it, over every mark held:
// ascending from the order the load left them, descending from a shuffled one; in turns of the event loop,
// the longest an event posted with the click and then again and again waited, and the time to the sorted
// rows; with atOnce also the sort the list made before, from the same orders: the marks' merge sort in one
// step (each comparison making both time texts) and the rows made afresh, all of which an event posted with
// the click waited for. The longest wait of the sorts in turns.
double TimeListSort(vt::bench::GraphWindowSite& site, CVantrelDoc* doc, bool atOnce) {
  CGVantrelDoc* d = doc->GetGadgetDocument();
  CGVantrelMarkDataManager* marks = d->GetMarkDataManager();
  vt::View* lists = site.List().CreateFrame(doc);
  auto* listView = dynamic_cast<CVantrelListView*>(lists);
  if (!listView) {
    printf("marks: the mark list did not open\n");
    return -1;
  }
  QApplication::processEvents();
  CGVantrelListRoot* root = listView->GetListRoot();
  CGVTListScreenMark* rows = root->GetMarkScreen();
  double longest = 0;
  for (bool shuffled : {false, true}) {
    const char* from = shuffled ? "a shuffled order" : "the load's order";
    PutInOrder(marks, shuffled);
    rows->OnUpdate(0, nullptr);
    const int count = rows->GetRowCount();
    PostedWaits waits(shuffled ? "a wait of the sort from a shuffled order"
                               : "a wait of the sort from the load's order");
    auto t = std::chrono::steady_clock::now();
    // The header's first click sorts ascending, its second one descending.
    const int column = shuffled ? -1 : 1;
    waits.PostAndWait([&] { root->SortByColumn(CGVantrelListRoot::kMarkPage, 1); });
    while (marks->HasPendingLoads() && vt::bench::SecondsSince(t) < 600) waits.PostAndWait();
    QApplication::processEvents();
    auto inOrder = [&](int a, int b) {
      return column * vt::CompareListText(rows->GetRowTexts(a)[0], rows->GetRowTexts(b)[0]) <= 0;
    };
    const bool sorted = rows->GetRowCount() == count && count > 1 && inOrder(0, count / 2) &&
                        inOrder(count / 2, count - 1) && !inOrder(count - 1, 0);
    printf(
        "marks: the mark list of %d rows sorted by time (%s) from %s in turns: %.2f s to the sorted rows%s; longest "
        "wait of an event posted during the sort %.1f ms (%d events)\n",
        count, column > 0 ? "ascending" : "descending", from, vt::bench::SecondsSince(t),
        sorted ? "" : " (NOT sorted)", waits.Longest() * 1000, waits.Events());
    printf("marks: the sort's longest waits: %s\n", waits.LongestText().c_str());
    if (!waits.CostliestText().empty())
      printf("marks: the sort's waits of the most instructions (its costliest turns): %s\n",
             waits.CostliestText().c_str());
    longest = std::max(longest, waits.Longest());
    if (atOnce) {
      PutInOrder(marks, shuffled);
      rows->OnUpdate(0, nullptr);
      rows->GetRowCount();
      vt::bench::ProfileMark("before the sort at once");
      t = std::chrono::steady_clock::now();
      marks->MergeSortChildren(column);
      rows->OnUpdate(0, nullptr);
      rows->GetRowCount();
      vt::bench::ProfileMark(shuffled ? "the sort at once from a shuffled order"
                                      : "the sort at once from the load's order");
      printf("marks: the same sort at once, as the list sorted before: %.2f s, all of it an event's wait\n",
             vt::bench::SecondsSince(t));
    }
  }
  delete lists->GetFrame();
  return longest;
}

// One step of a cursor, as the graph's cursor keys make it: the cursors set, the views told.
[[gnu::noinline]] void CursorStep(CGVantrelDoc* d, TickTime a, TickTime b, int hint) {
  d->SetCursors(a, b);
  d->UpdateAll(hint, d);
}

// Cursor A and then cursor B stepped forward and back across the marks' times with the mark list
// open: the marks the list's rows took again meanwhile (none, when a cursor's move keeps them),
// and each step's part under callgrind ("cursor step <n>").
void StepCursors(vt::bench::GraphWindowSite& site, CVantrelDoc* doc) {
  CGVantrelDoc* d = doc->GetGadgetDocument();
  CGVantrelMarkDataManager* marks = d->GetMarkDataManager();
  vt::View* lists = site.List().CreateFrame(doc);
  auto* listView = dynamic_cast<CVantrelListView*>(lists);
  if (!listView || !marks->GetFirstChild()) {
    printf("marks: the mark list did not open or holds no mark\n");
    if (lists) delete lists->GetFrame();
    return;
  }
  QApplication::processEvents();
  CGVTListScreenMark* rows = listView->GetListRoot()->GetMarkScreen();
  const int count = rows->GetRowCount();
  const int64_t first = static_cast<CGVantrelMarkData*>(marks->GetFirstChild())->GetTime().ticks;
  const int64_t last = static_cast<CGVantrelMarkData*>(marks->GetLastChild())->GetTime().ticks;
  const int64_t taken = rows->GetMarksTaken();
  constexpr int kSteps = 10;
  int step = 0;
  vt::bench::ProfileMark("before the cursor steps");
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 0; i <= 2 * kSteps; ++i) {
      // Forward to the last mark and back again.
      const int at = i <= kSteps ? i : 2 * kSteps - i;
      const TickTime t(first + (last - first) / kSteps * at);
      const bool cursorB = pass == 1;
      CursorStep(d, cursorB ? TickTime(first) : t, cursorB ? t : TickTime(last),
                 cursorB ? HINT_CURSOR_B : HINT_CURSOR_A);
      vt::bench::ProfileMark(("cursor step " + std::to_string(++step)).c_str());
    }
  printf("marks: %d cursor steps over the mark list of %d rows: %lld marks taken again by its rows\n", step,
         count, (long long)(rows->GetMarksTaken() - taken));
  delete lists->GetFrame();
}

void PrintEdits(const GroupShown& shown) {
  if (shown.editSeconds < 0) return;
  printf("marks: during the load a mark edited in %.2f ms and another deleted in %.2f ms; the load %s\n",
         shown.editSeconds * 1000, shown.deleteSeconds * 1000,
         shown.loadWentOn ? "went on in its turns" : "ran to its end first");
}

// The rows of a sheet of the group taking its marks, as a sheet opened on the window or shown at
// the end of a load does: the time, and the memory the process took at its peak beyond what it
// held before (the peak is measured afresh: call it after the window's own peak was read).
void TimeSheetRows(CGVantrelDoc* d) {
  CGVantrelGroupData* group = d->GetGroup(0);
  CGVantrelMarkDataManager* marks = d->GetMarkDataManager();
  vt::bench::ResetPeakRss();
  const long before = vt::bench::CurrentRssKiB();
  const auto t = std::chrono::steady_clock::now();
  group->SetRowMarks(marks);
  const double seconds = vt::bench::SecondsSince(t);
  printf(
      "marks: a sheet's rows take the group's %d marks in %.3f s, the process's peak %.1f MiB above before\n",
      marks->CountMarks(0, 0), seconds, MiB(vt::bench::PeakRssKiB() - before));
}

// A message as the least work holds it: what a mark shows of it, in plain members.
struct PlainMessage {
  int64_t id = 0;
  int64_t messageTime = 0, inputTime = 0;
  std::string user, text;
};

// The reference of the marks' load: the display group's messages of the batch read from the
// storage's index into plain structures, the least a load must do. One query over the rows the
// marks' load reads (a message's rows, one a write group, side by side), the messages of the group
// or of every group kept, no document, no key map, no marks. The batch's number is looked up
// before (not part of the read). False when the index cannot be read.
bool ReadMessagesPlain(const std::string& indexPath, const vt::Guid& guid, int group, int64_t expected,
                       std::vector<PlainMessage>& out, double& seconds) {
  sqlite3* db = nullptr;
  // The storage's own engine set-up (its database format) is the process's default.
  if (sqlite3_open_v2(indexPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return false;
  }
  int64_t batch = -1;
  sqlite3_stmt* s = nullptr;
  const std::string text = guid.ToText();
  if (sqlite3_prepare_v2(db, "SELECT cont_data_id FROM continuous_data_info WHERE cont_data_guid = ?;", -1,
                         &s, nullptr) == SQLITE_OK &&
      sqlite3_bind_text(s, 1, text.c_str(), -1, SQLITE_STATIC) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
    batch = sqlite3_column_int64(s, 0);
  sqlite3_finalize(s);
  s = nullptr;
  const auto t = std::chrono::steady_clock::now();
  bool ok =
      batch >= 0 &&
      sqlite3_prepare_v2(db,
                         "SELECT message.user_name, message.message_text, message.input_time, "
                         "message.message_time, message.message_id, message_write_group.display_group_no "
                         "FROM message INNER JOIN message_write_group ON message.message_id = "
                         "message_write_group.message_id WHERE message.cont_data_id = ? ORDER BY "
                         "message.message_id, message_write_group.display_group_no;",
                         -1, &s, nullptr) == SQLITE_OK &&
      sqlite3_bind_int64(s, 1, batch) == SQLITE_OK;
  // The count is known beforehand (the batch's message count): the array is made once, no
  // message moved as it grows.
  out.clear();
  out.reserve(std::size_t(expected));
  PlainMessage m;
  bool held = false, kept = false;
  int stepped = SQLITE_DONE;
  while (ok && (stepped = sqlite3_step(s)) == SQLITE_ROW) {
    const int64_t id = sqlite3_column_int64(s, 4);
    const int written = sqlite3_column_int(s, 5);
    if (!held || id != m.id) {
      if (held && kept) out.push_back(std::move(m));
      m.id = id;
      m.user.assign(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)),
                    size_t(sqlite3_column_bytes(s, 0)));
      m.text.assign(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)),
                    size_t(sqlite3_column_bytes(s, 1)));
      m.inputTime = sqlite3_column_int64(s, 2);
      m.messageTime = sqlite3_column_int64(s, 3);
      held = true;
      kept = false;
    }
    kept = kept || written == group || written == -1;
  }
  if (held && kept) out.push_back(std::move(m));
  ok = ok && stepped == SQLITE_DONE;
  seconds = vt::bench::SecondsSince(t);
  sqlite3_finalize(s);
  sqlite3_close(db);
  return ok;
}

// The times of the marks' load in one go and of its reference, the plain read.
struct LoadTimes {
  double load = -1, reference = -1;
  long referenceFaults = 0;  // the pages the system gave the plain read afresh
};

// The document's steps alone on the display group's messages of the batch, on a mark manager of
// its own: the write groups' query, the marks' load (and the heap it takes), the trend records;
// then the reference of the load, the same messages read into plain structures.
LoadTimes TimeSteps(const vt::Guid& guid, int64_t messages, const std::string& indexPath) {
  CGVantrelMarkDataManager manager(nullptr);
  auto t = std::chrono::steady_clock::now();
  const uint64_t mask = CGVantrelMarkDataManager::GetBatchMessageGroupMask(guid.ToText(), 1);
  const double maskSeconds = vt::bench::SecondsSince(t);
  manager.SetKeyMapSwitch(true);
  manager.RebuildKeyMap();
  // The heap the marks take, apart from the trend panel's own marks that the window holds.
  const size_t heapBefore = HeapInUse();
  t = std::chrono::steady_clock::now();
  const long loadStart = vt::bench::MinorPageFaults();
  manager.LoadMarks(0, guid.ToText(), 1);
  const double loadSeconds = vt::bench::SecondsSince(t);
  const long loadFaults = vt::bench::MinorPageFaults() - loadStart;
  const size_t heapLoaded = HeapInUse();
  manager.SetKeyMapSwitch(false);
  const size_t heapHeld = HeapInUse();
  printf("marks: the document's marks alone: %.0f B a message held, %.0f B with the load's key map\n",
         double(heapHeld - heapBefore) / double(messages),
         double(heapLoaded - heapBefore) / double(messages));
  t = std::chrono::steady_clock::now();
  int count = 0;
  const SNgMarkData* records = nullptr;
  manager.GetNgMarks(0, &count, &records);
  const double recordSeconds = vt::bench::SecondsSince(t);
  printf(
      "marks: steps alone: write groups of the messages %.2f s (mask %#llx), marks' load %.2f s, %d trend "
      "records %.2f s\n",
      maskSeconds, (unsigned long long)mask, loadSeconds, count, recordSeconds);
  manager.RemoveAllMarks();
  LoadTimes times;
  times.load = loadSeconds;
  std::vector<PlainMessage> plain;
  vt::bench::ProfileMark("before the plain read");
  const long faults = vt::bench::MinorPageFaults();
  if (!ReadMessagesPlain(indexPath, guid, 1, messages, plain, times.reference)) {
    printf("marks: the plain read of the messages from the index failed\n");
    times.reference = -1;
    return times;
  }
  vt::bench::ProfileMark("the plain read of the messages");
  times.referenceFaults = vt::bench::MinorPageFaults() - faults;
  printf(
      "marks: the reference, %zu messages read from the index into plain structures in %.2f s (%ld pages given "
      "afresh); the marks' load in one go %.2f s (%.2fx, %ld pages)\n",
      plain.size(), times.reference, times.referenceFaults, loadSeconds, loadSeconds / times.reference,
      loadFaults);
  return times;
}

// The steps alone on a recording of that many messages in folder (made there first when it holds
// none): the run a profiler watches, without the windows and the reference around it.
int RunSteps(int argc, char** argv) {
  const int64_t messages = std::atoll(argv[2]);
  const std::string folder = argv[3];
  bool withList = false, withSort = false, withEdit = false, sortAtOnce = false, withCursors = false,
       withRequests = false, without = false;
  for (int i = 4; i < argc; ++i) {
    withList = withList || std::string(argv[i]) == "--list";
    withSort = withSort || std::string(argv[i]) == "--sort" || std::string(argv[i]) == "--sort-turns";
    sortAtOnce = sortAtOnce || std::string(argv[i]) == "--sort";
    withEdit = withEdit || std::string(argv[i]) == "--edit";
    withCursors = withCursors || std::string(argv[i]) == "--cursors";
    withRequests = withRequests || std::string(argv[i]) == "--requests";
    without = without || std::string(argv[i]) == "--without";
  }
  CVTDataStorage storage;
  vt::Guid guid;
  // Without the messages: the records alone, in a storage area of their own beside the other.
  const char* area = without ? kPlainArea : kArea;
  if (!vt::bench::OpenStorage(storage, folder, area, &guid)) {
    const vt::bench::BenchRecording recording{
        .dataKind = 1, .channels = kChannels, .samples = messages, .messages = without ? 0 : messages};
    if (!vt::bench::MakeStorage(storage, folder, area, recording, &guid)) return 1;
  }
  CVTBatchCache::Instance().SetStorage(&storage);
  if (without) {
    // The requests alone, the reference of those issued during the load of the messages.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    vt::Application loop(argc, argv);
    vt::bench::GraphWindowSite site;
    const std::string work = vt::JoinPath(folder, "requests");
    vt::CreateFolder(work);
    for (std::size_t i = 1; withRequests && i < std::size(kRequests); ++i) {
      std::string failure;
      const double seconds = OpenAndRequest(site, guid, kRequests[i], 0, work, failure);
      printf("marks: open and %s issued without messages %.3f s%s%s\n", RequestName(kRequests[i]), seconds,
             failure.empty() ? "" : ": ", failure.c_str());
    }
    CVTBatchCache::Instance().Clear();
    CVTBatchCache::Instance().SetStorage(nullptr);
    storage.Close();
    return 0;
  }
  {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    vt::Application loop(argc, argv);
    vt::bench::GraphWindowSite site;
    CVantrelGraphView* view = nullptr;
    CVantrelDoc* doc = OpenEmptyWindow(site, &view);
    if (!doc) return 1;
    auto paint = [view] { PaintWhole(view); };
    vt::View* lists = nullptr;
    if (withList) {
      lists = site.List().CreateFrame(doc);
      QApplication::processEvents();
    }
    const GroupShown shown = ShowGroupWithMarks(doc, guid, paint, messages, withEdit);
    PrintEdits(shown);
    if (auto* listView = dynamic_cast<CVantrelListView*>(lists)) {
      QApplication::processEvents();
      printf("marks: the mark list open during the load shows %d rows\n",
             listView->GetListRoot()->GetMarkScreen()->GetRowCount());
    }
    printf(
        "marks: load and views' update %.2f s, first paint %.2f s, then the marks' load and their paint %.2f s; "
        "longest wait of an event posted during it %.1f ms (%d events); %d marks\n",
        shown.load, shown.firstPaint, shown.marksShown, shown.longestWait * 1000, shown.events,
        doc->GetGadgetDocument()->GetMarkDataManager()->CountMarks(0, 0));
    printf("marks: longest waits: %s\n", shown.LongestText().c_str());
    if (!shown.CostliestText().empty())
      printf("marks: waits of the most instructions: %s\n", shown.CostliestText().c_str());
    TimeSheetRows(doc->GetGadgetDocument());
    if (lists) delete lists->GetFrame();
    lists = nullptr;
    if (withSort) TimeListSort(site, doc, sortAtOnce);
    if (withCursors) StepCursors(site, doc);
    doc->SetModifiedFlag(false);
    delete view->GetFrame();
    site.Graph().ReleaseDocument(doc);
    // Each request issued during the load of a window opened afresh, a profile part of its own.
    for (std::size_t i = 1; withRequests && i < std::size(kRequests); ++i) {
      const std::string work = vt::JoinPath(folder, "requests");
      vt::CreateFolder(work);
      std::string failure;
      const double seconds = OpenAndRequest(site, guid, kRequests[i], messages, work, failure);
      printf("marks: open and %s issued during the load %.3f s%s%s\n", RequestName(kRequests[i]), seconds,
             failure.empty() ? "" : ": ", failure.c_str());
    }
  }
  TimeSteps(guid, messages, storage.GetIndexPath());
  CVTBatchCache::Instance().Clear();
  CVTBatchCache::Instance().SetStorage(nullptr);
  storage.Close();
  return 0;
}

// The window's whole marks' load and its reference, the plain read, each timed in a process of its
// own on the same storage (a child run of this program), its seconds written to a file in the work
// folder: a side that ran after the other in one process found the heap the other had grown and
// given back, and the ratio moved 2-3x from run to run with it.
constexpr int kLoadRuns = 3;
enum class LoadSide { kWindow = 0, kPlain = 1 };
const char* SideName(LoadSide side) { return side == LoadSide::kWindow ? "window" : "plain"; }
std::string SideFile(const std::string& folder, LoadSide side) {
  return vt::JoinPath(folder, std::string(SideName(side)) + "-side.seconds");
}

// The child run of one side: the storage opened and its check of a storage read again let end, as
// on both sides; then the window's whole marks' load and their paint (a graph window opened on the
// display group and painted once, as a catalogue row opens it), or the messages read into plain
// structures. 0 when the seconds were written.
int RunLoadSide(const std::string& name, const std::string& folder, int argc, char** argv) {
  const LoadSide side = name == SideName(LoadSide::kWindow) ? LoadSide::kWindow : LoadSide::kPlain;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  vt::Application loop(argc, argv);
  CVTDataStorage storage;
  vt::Guid guid;
  if (!vt::bench::OpenStorage(storage, folder, kArea, &guid)) return 1;
  CVTBatchCache::Instance().SetStorage(&storage);
  vt::StoredFileCheck::WaitUntilIdle();
  double seconds = -1;
  if (side == LoadSide::kPlain) {
    std::vector<PlainMessage> plain;
    if (!ReadMessagesPlain(storage.GetIndexPath(), guid, 1, kMessages, plain, seconds)) return 1;
  } else {
    vt::bench::GraphWindowSite site;
    CVantrelGraphView* view = nullptr;
    CVantrelDoc* doc = OpenEmptyWindow(site, &view);
    if (!doc) return 1;
    auto paint = [view] { PaintWhole(view); };
    const GroupShown shown = ShowGroupWithMarks(doc, guid, paint, kMessages, false);
    if (!shown.added || doc->GetGadgetDocument()->GetMarkDataManager()->CountMarks(0, 0) != kMessages)
      return 1;
    seconds = shown.marksShown;
    doc->SetModifiedFlag(false);
    delete view->GetFrame();
    site.Graph().ReleaseDocument(doc);
  }
  CVTBatchCache::Instance().Clear();
  CVTBatchCache::Instance().SetStorage(nullptr);
  storage.Close();
  return vt::WriteFileAtomic(SideFile(folder, side), std::to_string(seconds)) ? 0 : 1;
}

// Every file below folder read through: the storage's files in the page cache before each side.
void ReadThrough(const std::string& folder) {
  std::vector<vt::FolderEntry> entries;
  if (!vt::ListFolder(folder, entries)) return;
  for (const vt::FolderEntry& e : entries) {
    const std::string path = vt::JoinPath(folder, e.name);
    if (e.isFolder)
      ReadThrough(path);
    else
      vt::ReadFileInPieces(path, std::size_t(1) << 20, [](std::string_view) {});
  }
}

// The best seconds of each side over kLoadRuns runs a side, alternated (the window's first in the
// first run), each in a fresh process after the storage's files were read through; false when a
// side failed. Each run's figures are printed.
bool TimeLoadSides(const char* program, const std::string& folder, double best[2]) {
  best[0] = best[1] = 1e30;
  for (int run = 0; run < kLoadRuns; ++run) {
    double seconds[2] = {-1, -1};
    for (int k = 0; k < 2; ++k) {
      const LoadSide side = LoadSide(run % 2 == 0 ? k : 1 - k);
      ReadThrough(vt::JoinPath(folder, kArea));
      vt::DeleteFile(SideFile(folder, side));
      const std::string command =
          "\"" + std::string(program) + "\" --load-side " + SideName(side) + " \"" + folder + "\"";
      std::string text;
      if (std::system(command.c_str()) != 0 || !vt::ReadWholeFile(SideFile(folder, side), text)) return false;
      seconds[int(side)] = std::atof(text.c_str());
      best[int(side)] = std::min(best[int(side)], seconds[int(side)]);
    }
    printf(
        "marks: load run %d (%s first), each in a fresh process: window's whole load %.2f s, plain read %.2f s "
        "(%.2fx)\n",
        run + 1, run % 2 == 0 ? "window" : "plain", seconds[0], seconds[1], seconds[0] / seconds[1]);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::string(argv[1]) == "--steps") return RunSteps(argc, argv);
  if (argc == 4 && std::string(argv[1]) == "--load-side") return RunLoadSide(argv[2], argv[3], argc, argv);
  if (argc == 3 && std::string(argv[1]) == "--make") {
    // A named folder keeps the two storages a first run made: a later run reads them again (the
    // process that reads them checks them) instead of failing to make them over themselves.
    if (vt::FolderExists(vt::JoinPath(argv[2], kArea)) && vt::FolderExists(vt::JoinPath(argv[2], kPlainArea)))
      return 0;
    CVTDataStorage storage;
    vt::Guid guid;
    const vt::bench::BenchRecording recording{
        .dataKind = 1, .channels = kChannels, .samples = kRecords, .messages = kMessages};
    if (!vt::bench::MakeStorage(storage, argv[2], kArea, recording, &guid)) return 1;
    storage.Close();
    CVTDataStorage plain;
    vt::bench::BenchRecording without = recording;
    without.messages = 0;
    return vt::bench::MakeStorage(plain, argv[2], kPlainArea, without, &guid) ? 0 : 1;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  vt::Application loop(argc, argv);
  vt::bench::Report report("marks");
  vt::bench::WorkFolder work("marks_bench_", argc > 1 ? argv[1] : nullptr);
  if (!work.Ok()) {
    report.Failed("cannot create the work folder");
    return report.ExitCode();
  }
  const auto made = std::chrono::steady_clock::now();
  const std::string command = "\"" + std::string(argv[0]) + "\" --make \"" + work.Path() + "\"";
  if (std::system(command.c_str()) != 0) {
    report.Failed("cannot make the stored recording");
    return report.ExitCode();
  }
  printf("marks: recording of %lld records x %d channels with %lld messages made and imported in %.1f s\n",
         (long long)kRecords, kChannels, (long long)kMessages, vt::bench::SecondsSince(made));
  const int64_t storedBytes = RecordingBytes(work.Join(kArea));

  CVTDataStorage storage;
  vt::Guid guid;
  if (!vt::bench::OpenStorage(storage, work.Path(), kArea, &guid)) {
    report.Failed("cannot open the storage");
    return report.ExitCode();
  }
  CVTBatchCache::Instance().SetStorage(&storage);
  // The program's skins and root master; the window's area as the main frame holds it.
  vt::bench::GraphWindowSite site;
  vt::DocTemplate& graph = site.Graph();

  // The window opens empty, then takes the display group as a catalogue row gives it.
  auto* doc = static_cast<CVantrelDoc*>(graph.OpenNewDocument());
  if (!doc) {
    report.Failed("the graph window did not open");
    return report.ExitCode();
  }
  auto* view = static_cast<CVantrelGraphView*>(doc->GetViews()[0]);
  auto paint = [view] { PaintWhole(view); };
  paint();
  vt::bench::ResetPeakRss();
  const long before = vt::bench::CurrentRssKiB();
  const GroupShown shown = ShowGroupWithMarks(doc, guid, paint, kMessages, true);
  const bool added = shown.added;
  const double load = shown.load, firstPaint = shown.firstPaint, marksShown = shown.marksShown;
  const double longestWait = shown.longestWait;
  const int turns = shown.events;
  const long peak = vt::bench::PeakRssKiB(), held = vt::bench::CurrentRssKiB();
  const int marks = doc->GetGadgetDocument()->GetMarkDataManager()->CountMarks(0, 0);
  if (!added || marks != kMessages - shown.deleted) {
    report.Failed("the window did not load the group with its " + std::to_string(kMessages) + " marks (" +
                  std::to_string(marks) + ")");
    return report.ExitCode();
  }
  printf(
      "marks: stored recording %.1f MiB; process %.1f MiB before the open, peak %.1f MiB, %.1f MiB after "
      "the marks' paint\n",
      double(storedBytes) / 1048576.0, MiB(before), MiB(peak), MiB(held));
  printf(
      "marks: load and views' update %.2f s, first paint %.2f s, then the marks' load and their paint %.2f s (%ld "
      "pages given afresh)\n",
      load, firstPaint, marksShown, shown.pageFaults);
  printf("marks: longest wait of an event posted during the marks' load %.1f ms (%d events posted): %s\n",
         longestWait * 1000, turns, shown.LongestText().c_str());
  if (!shown.CostliestText().empty())
    printf("marks: waits of the most instructions: %s\n", shown.CostliestText().c_str());
  PrintEdits(shown);
  if (shown.editSeconds >= 0) {
    report.Info("a mark edited during the marks' load, the edit's time", shown.editSeconds * 1000, "ms");
    report.Info("a mark deleted during the marks' load, the delete's time", shown.deleteSeconds * 1000, "ms");
  }
  TimeSheetRows(doc->GetGadgetDocument());
  // The turns' sort of the million marks (the sort at once of before runs with --steps --sort).
  const double sortWait = TimeListSort(site, doc, false);
  report.Info("longest wait of an event posted during a sort of the mark list (line 50 ms)", sortWait * 1000,
              "ms");
  if (CGNgWaveform* panel = view->GetGraphRoot()->FindPanel(); panel && panel->m_graph->m_marks)
    printf("marks: %d mark gadgets after the marks' paint\n", panel->m_graph->m_marks->GetGadgetCount());
  const double perPeak = (double(peak - before) * 1024.0 - double(storedBytes)) / double(kMessages);
  const double perHeld = (double(held - before) * 1024.0 - double(storedBytes)) / double(kMessages);
  report.Info("memory at the peak per message, with the stored recording's size",
              double(peak - before) * 1024.0 / double(kMessages), "bytes");
  report.Info("memory held after the marks' paint per message, less the stored recording's size", perHeld,
              "bytes");
  report.Info("open to first paint", load + firstPaint, "s");
  report.Info("open to the marks' paint", load + firstPaint + marksShown, "s");
  // Information only: a turn reads for about 10 ms and its paint measures only the labels and
  // notes it has not met and can draw, but on a loaded machine the parts just after a growth of
  // the load's key map, which make the pages of its new table, take 100 ms and more (see
  // README.md).
  report.Info("longest wait of an event posted during the marks' load (line 50 ms)", longestWait * 1000,
              "ms");
  report.AtMost("memory at the peak per message, less the stored recording's size", perPeak, 256, "bytes");
  {
    delete view->GetFrame();
    graph.ReleaseDocument(doc);
  }

  // The document's steps alone, on a mark manager of its own.
  const LoadTimes steps = TimeSteps(guid, kMessages, storage.GetIndexPath());
  if (steps.reference <= 0) {
    report.Failed("the plain read of the messages from the index failed");
    return report.ExitCode();
  }
  // The whole load as the window runs it (in turns of the event loop, with the graph taking each
  // part's marks and the paint at its end) against the least a load must do; the load in one go
  // of the document's steps beside it.
  report.Info("the marks' load in one go / the messages read into plain structures",
              steps.load / steps.reference, "x");
  report.Info(
      "the window's whole marks' load and their paint / the messages read into plain structures, in "
      "this process one after the other",
      marksShown / steps.reference, "x");
  RequestTimes withMessages;
  if (!IssueRequests(site, guid, kMessages, work.Path(), "marks", report, withMessages))
    return report.ExitCode();
  CVTBatchCache::Instance().Clear();
  storage.Close();

  // The reference: the same recording without messages, opened and painted the same way.
  CVTDataStorage plain;
  vt::Guid plainGuid;
  if (!vt::bench::OpenStorage(plain, work.Path(), kPlainArea, &plainGuid)) {
    report.Failed("cannot open the reference storage");
    return report.ExitCode();
  }
  CVTBatchCache::Instance().SetStorage(&plain);
  // The window of the messages was the process's first open; this first one of the reference
  // finds made what that one made: the fair figures are the warm ones of the requests below.
  std::string refused;
  const double reference = OpenAndRequest(site, plainGuid, Request::FirstPaint, 0, work.Path(), refused);
  if (reference < 0) {
    report.Failed("the reference window: " + refused);
    return report.ExitCode();
  }
  printf("marks: open to first paint %.2f s with %lld messages (the process's first), %.2f s without\n",
         load + firstPaint, (long long)kMessages, reference);
  const double firstOpenRatio = (load + firstPaint) / reference;
  RequestTimes without;
  if (!IssueRequests(site, plainGuid, 0, work.Path(), "plain", report, without)) return report.ExitCode();
  report.Info("the process's first open to first paint with the messages / a later one without them",
              firstOpenRatio, "x");
  for (std::size_t i = 1; i < std::size(kRequests); ++i) {
    printf("marks: open and %s issued during the load %.3f s with %lld messages, %.3f s without (%.2fx)\n",
           RequestName(kRequests[i]), withMessages.seconds[i], (long long)kMessages, without.seconds[i],
           withMessages.seconds[i] / without.seconds[i]);
    report.AtMost(std::string("open and ") + RequestName(kRequests[i]) +
                      " issued during the marks' load, with the messages / without them",
                  withMessages.seconds[i] / without.seconds[i], 3);
  }
  printf(
      "marks: open to first paint, best of %d warm opens a side: %.3f s with %lld messages, %.3f s without\n",
      kPaintRuns, withMessages.seconds[0], (long long)kMessages, without.seconds[0]);
  report.AtMost("open to first paint with the messages / without them",
                withMessages.seconds[0] / without.seconds[0], 3);
  CVTBatchCache::Instance().Clear();
  CVTBatchCache::Instance().SetStorage(nullptr);
  plain.Close();
  // The load's line, with no storage open in this process.
  double sides[2];
  if (!TimeLoadSides(argv[0], work.Path(), sides)) {
    report.Failed("a side of the marks' load could not be timed in a process of its own");
    return report.ExitCode();
  }
  report.AtMost(
      "the window's whole marks' load and their paint / the messages read into plain structures, each in a "
      "fresh process on the same storage (best of " +
          std::to_string(kLoadRuns) + ")",
      sides[0] / sides[1], 3);
  return report.ExitCode();
}
