// Benchmark of the memory and time that a recording's operator messages cost a graph window: one
// recording of 1,000,000 records of 4 channels with 1,000,000 messages written to display group 1,
// made with the recorder-file generator and imported into a storage by a child run of this
// program (so that making it leaves nothing in this process). The display group is opened in a
// graph window as a catalogue row opens it (its channels, and its messages as marks) and painted
// once; its marks, whose load the paint posts, are then made and painted. The memory the window
// holds beyond what the process held before, less the stored recording's own size, is reported
// per message at its peak and after the marks' paint; the time by steps: the document's load with
// the views' update, the first paint, and the marks' load with their paint. Then the document's
// steps alone are timed on a mark manager of their own: the query of the group's write groups,
// the marks' load (with the heap its marks take, apart from the trend panel's), and the trend
// records of the group. Last, the same recording without messages (made beside it) is opened and
// painted the same way: the reference that does the least work, against which the open of the
// recording with its messages is held (target: within 3x). Both opens held against each other
// are later windows of the process, each with its batch new: the first window's open, which also
// pays what a process's first window pays once, is printed beside them.
//
// Usage: marks_bench [folder]   (default: a new folder below $TMPDIR or /tmp, removed after)
//        marks_bench --make <folder>   (the child run: makes the storage in folder)
#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>

#include <QApplication>
#include <chrono>
#include <string>

#include "bench/kit/BenchGraphWindows.h"
#include "bench/kit/BenchKit.h"
#include "bench/kit/BenchStorage.h"
#include "document/CGVantrelMarkData.h"
#include "document/ui/CGVantrelGraphRoot.h"
#include "document/ui/CVantrelDoc.h"
#include "document/ui/CVantrelViewBase.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "platform/gui/Application.h"
#include "platform/gui/qt/ChildFrame.h"
#include "store/CVTBatchCache.h"
#include "store/CVTDataStorage.h"
#include "trend/CGNgGraph.h"
#include "trend/CGNgMark.h"
#include "trend/CGNgWaveform.h"

namespace {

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

// A new graph window, painted empty, then given the group as a catalogue row gives it and painted:
// the seconds from the group's arrival to the window painted with it, or -1 when the group did
// not load. The window is closed again.
double OpenAndPaint(vt::DocTemplate& graph, const vt::SVantrelGroupEntry& entry) {
  auto* doc = static_cast<CVantrelDoc*>(graph.OpenNewDocument());
  if (!doc) return -1;
  auto* view = static_cast<CVantrelGraphView*>(doc->GetViews()[0]);
  QApplication::processEvents();
  view->GetHostWindow()->UpdateWindow();
  const auto t = std::chrono::steady_clock::now();
  const bool added = doc->GetGadgetDocument()->AddGroups({entry}, std::nullopt, std::nullopt);
  QApplication::processEvents();
  view->GetHostWindow()->Invalidate(nullptr);
  view->GetHostWindow()->UpdateWindow();
  const double seconds = vt::bench::SecondsSince(t);
  doc->SetModifiedFlag(false);
  delete view->GetFrame();
  graph.ReleaseDocument(doc);
  return added ? seconds : -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--make") {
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
  // The whole window painted: what the update left to paint and the rest as well, so that a
  // paint is a paint whatever the update invalidated.
  auto paint = [&] {
    QApplication::processEvents();
    view->GetHostWindow()->Invalidate(nullptr);
    view->GetHostWindow()->UpdateWindow();
  };
  paint();
  vt::SVantrelGroupEntry entry;
  for (int c : kGroupChannels) entry.keys.push_back({guid.ToText(), c, 1});
  entry.messageGroups = {{guid.ToText(), 1}};

  vt::bench::ResetPeakRss();
  const long before = vt::bench::CurrentRssKiB();
  auto t = std::chrono::steady_clock::now();
  const bool added = doc->GetGadgetDocument()->AddGroups({entry}, std::nullopt, std::nullopt);
  const double load = vt::bench::SecondsSince(t);
  t = std::chrono::steady_clock::now();
  paint();
  const double firstPaint = vt::bench::SecondsSince(t);
  // The marks' load that the paint posted, and the views' update that shows its marks.
  t = std::chrono::steady_clock::now();
  for (int i = 0; i < 100 && doc->GetGadgetDocument()->GetLoadedMarks()->HasPendingLoads(); ++i)
    QApplication::processEvents();
  const bool posted = !doc->GetGadgetDocument()->GetLoadedMarks()->HasPendingLoads();
  doc->GetGadgetDocument()->GetMarkDataManager();
  paint();
  if (!posted) printf("marks: the paint posted no load of the marks\n");
  const double marksShown = vt::bench::SecondsSince(t);
  const long peak = vt::bench::PeakRssKiB(), held = vt::bench::CurrentRssKiB();
  const int marks = doc->GetGadgetDocument()->GetMarkDataManager()->CountMarks(0, 0);
  if (!added || marks != kMessages) {
    report.Failed("the window did not load the group with its " + std::to_string(kMessages) + " marks (" +
                  std::to_string(marks) + ")");
    return report.ExitCode();
  }
  printf(
      "marks: stored recording %.1f MiB; process %.1f MiB before the open, peak %.1f MiB, %.1f MiB after "
      "the marks' paint\n",
      double(storedBytes) / 1048576.0, MiB(before), MiB(peak), MiB(held));
  printf(
      "marks: load and views' update %.2f s, first paint %.2f s, then the marks' load and their paint %.2f s\n",
      load, firstPaint, marksShown);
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
  report.AtMost("memory at the peak per message, less the stored recording's size", perPeak, 256, "bytes");
  {
    delete view->GetFrame();
    graph.ReleaseDocument(doc);
  }

  // The document's steps alone, on a mark manager of its own.
  {
    CGVantrelMarkDataManager manager(nullptr);
    t = std::chrono::steady_clock::now();
    const uint64_t mask = CGVantrelMarkDataManager::GetBatchMessageGroupMask(guid.ToText(), 1);
    const double maskSeconds = vt::bench::SecondsSince(t);
    manager.SetKeyMapSwitch(true);
    manager.RebuildKeyMap();
    // The heap the marks take, apart from the trend panel's own marks that the window holds.
    const size_t heapBefore = HeapInUse();
    t = std::chrono::steady_clock::now();
    manager.LoadMarks(0, guid.ToText(), 1);
    const double loadSeconds = vt::bench::SecondsSince(t);
    const size_t heapLoaded = HeapInUse();
    manager.SetKeyMapSwitch(false);
    const size_t heapHeld = HeapInUse();
    printf("marks: the document's marks alone: %.0f B a message held, %.0f B with the load's key map\n",
           double(heapHeld - heapBefore) / double(kMessages),
           double(heapLoaded - heapBefore) / double(kMessages));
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
  }
  // The window's first open in this process also paid what any first window pays once (the trend
  // panel's first layout and drawing, the storage's first reads); the reference below is a later
  // window. So the recording with its messages is opened again in a new window, its batch let go
  // first as the reference's is new, and that open is the one held against the reference.
  CVTBatchCache::Instance().Clear();
  const double again = OpenAndPaint(graph, entry);
  CVTBatchCache::Instance().Clear();
  storage.Close();
  if (again < 0) {
    report.Failed("the window opened again did not load the group");
    return report.ExitCode();
  }

  // The reference: the same recording without messages, opened and painted the same way.
  CVTDataStorage plain;
  vt::Guid plainGuid;
  if (!vt::bench::OpenStorage(plain, work.Path(), kPlainArea, &plainGuid)) {
    report.Failed("cannot open the reference storage");
    return report.ExitCode();
  }
  CVTBatchCache::Instance().SetStorage(&plain);
  vt::SVantrelGroupEntry plainEntry;
  for (int c : kGroupChannels) plainEntry.keys.push_back({plainGuid.ToText(), c, 1});
  plainEntry.messageGroups = {{plainGuid.ToText(), 1}};
  const double reference = OpenAndPaint(graph, plainEntry);
  if (reference < 0) {
    report.Failed("the reference window did not load its group");
    return report.ExitCode();
  }
  printf(
      "marks: open to first paint with %lld messages %.3f s in the process's first window, %.3f s in a later "
      "one; %.3f s without them (the reference, a later window)\n",
      (long long)kMessages, load + firstPaint, again, reference);
  report.AtMost("open to first paint with the messages / without them", again / reference, 3);
  CVTBatchCache::Instance().Clear();
  CVTBatchCache::Instance().SetStorage(nullptr);
  plain.Close();
  return report.ExitCode();
}
