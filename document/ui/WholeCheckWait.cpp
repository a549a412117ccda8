// vt_ui::ValuesMayLeave: see WholeCheckWait.h.
#include "document/ui/WholeCheckWait.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "document/CGVantrelDoc.h"
#include "document/GraphWindowHost.h"
#include "document/LongWait.h"
#include "document/ui/CDlgProgressbar.h"
#include "platform/gui/PumpUntil.h"
#include "store/StoredFileCheck.h"

namespace vt_ui {

namespace {

// "Loading data…": the files are being read.
constexpr uint32_t kIdsLoading = 61720;

CDlgProgressbar* g_window = nullptr;

// Waits for the whole check of the paths on the check's thread; false when the user cancelled.
bool WaitForCheck(std::vector<std::string> paths) {
  auto finished = std::make_shared<std::atomic<bool>>(false);
  vt::StoredFileCheck::Request(std::move(paths), {}, [finished] { *finished = true; });
  vt::GraphWindowHost* host = vt::GetGraphWindowHost();
  CDlgProgressbar progress(host ? host->GetMainWindow() : 0, 1);
  progress.EnableParent(false);
  const auto threshold = std::chrono::duration_cast<std::chrono::milliseconds>(vt::LongWaitThreshold());
  if (vt::PumpUntil([&] { return finished->load(); }, int(threshold.count()))) {
    progress.EnableParent(true);
    return true;
  }
  progress.ShowProgress(kIdsLoading);
  CDlgProgressbar* outer = g_window;
  g_window = &progress;
  vt::PumpUntil([&] { return finished->load() || progress.m_cancelled.load(); });
  g_window = outer;
  const bool cancelled = progress.m_cancelled.load();
  progress.HideProgress();
  return !cancelled;
}

}  // namespace

bool ValuesMayLeave(CGVantrelDoc* doc) {
  if (!doc) return false;
  const int told = doc->StoredDataFailuresTold();
  std::vector<std::string> unchecked;
  for (std::string& path : doc->ShownFilePaths())
    if (!vt::StoredFileCheck::VerdictKnown(path)) unchecked.push_back(std::move(path));
  if (!unchecked.empty() && !WaitForCheck(std::move(unchecked))) return false;
  // The window's own word on a damage its background check found may have come meanwhile: the
  // command's refusal is not told a second time.
  return doc->ShownFilesSound(doc->StoredDataFailuresTold() == told);
}

CDlgProgressbar* WholeCheckWaitWindow() { return g_window; }

}  // namespace vt_ui
