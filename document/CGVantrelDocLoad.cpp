// Loading channels into a graph document's groups (see CGVantrelDoc.h).
//
// Each entry loads into the next group that holds no channels, so the loaded groups stay
// contiguous from group 0, which is what a saved graph counts on: it keeps the first n groups,
// n being the number of groups with data. An entry refused at message 10105 leaves its group
// empty, and the next entry fills it.
#include <algorithm>
#include <cstdint>
#include <memory>

#include "document/CGVantrelDoc.h"
#include "document/LongWait.h"
#include "msgdesk/Msgdesk.h"
#include "platform/gui/Application.h"
#include "platform/gui/MessageBox.h"
#include "store/CVTBatchCache.h"
#include "store/StoredFileCheck.h"

namespace {

// Acquires the batches of the keys, so that they stay open while their channels bind.
void HoldBatches(CVTBatchLoader* loader, const std::vector<vt::SVantrelChannelKey>& keys) {
  for (const vt::SVantrelChannelKey& key : keys) {
    vt::Guid guid;
    if (key.batchGuid.size() <= 40 && vt::Guid::Parse(key.batchGuid, guid)) loader->AddBatch(guid);
  }
}

}  // namespace

bool CGVantrelDoc::AddGroups(const std::vector<vt::SVantrelGroupEntry>& entries, std::optional<TickTime> a,
                             std::optional<TickTime> b) {
  const int used = CountGroupsWithData();
  int count = int(entries.size());
  if (used + count > GROUP_COUNT) {
    // Cancel leaves the window as it was, its cursors included.
    if (DisplayMessage(MainWindow(), 10116, vt::kMbOkCancel) != vt::kIdOk) return false;
    count = GROUP_COUNT - used;
  }
  SetCursors(a, b);
  // Loading and showing a group may take long (a recording of many messages): past a second
  // the progress window shows.
  vt::LongWait wait;
  CVTBatchLoader loader;
  for (int j = 0; j < count; ++j) HoldBatches(&loader, entries[std::size_t(j)].keys);
  // Marks an earlier open deferred stay deferred: the loads run in the order deferred, in turns
  // of the event loop, so this open's marks come after theirs without the window waiting here.

  bool ok = true;
  int target = 0;
  for (int j = 0; j < count && ok; ++j) {
    while (target < GROUP_COUNT && GetGroup(target)->GetChannelCount() > 0) ++target;
    if (target == GROUP_COUNT) break;
    CGVantrelGroupData* g = GetGroup(target);
    const vt::SVantrelGroupEntry& entry = entries[std::size_t(j)];
    if (entry.name) g->SetName(*entry.name);
    if (!g->LoadEntry(entry, MainWindow())) {
      DisplayMessage(MainWindow(), 10212, vt::kMbOk);
      ok = false;
    } else if (g->GetChannelCount() > 0) {
      // The marks' load reads every message of the group with its write groups: the channels'
      // message groups come from that read, not from a query over the messages of their own. It
      // runs after the window's first paint (or when something needs every mark first): the
      // channels show without waiting for a million marks.
      for (const auto& [batch, group] : entry.messageGroups) m_marks->DeferLoad(target, batch, group);
    }
    // A group left empty keeps its own name for the entry that fills it next.
    if (g->GetChannelCount() == 0) g->SetNumber(target + 1);
  }
  // Groups loaded before a failure stay, and the views are told about them.
  if (ok || CountGroupsWithData() > used) {
    SetCurrentPrintRange();
    FinishLoad(AdjustTimeScale(), HINT_RELOADED);
  }
  return ok;
}

bool CGVantrelDoc::AddToCurrentGroup(const std::vector<vt::SVantrelChannelKey>& keys,
                                     std::optional<TickTime> position, std::optional<TickTime> a,
                                     std::optional<TickTime> b) {
  vt::LongWait wait;
  CVTBatchLoader loader;
  HoldBatches(&loader, keys);
  CGVantrelGroupData* g = GetCurrentGroup();
  if (!g) return false;
  const bool ok = g->AddChannels(keys, MainWindow());
  if (ok) SetCursors(a, b);
  SetCurrentPrintRange();
  if (!ok) return false;
  if (position) m_timePosition = *position;
  FinishLoad(AdjustTimeScale(), position ? HINT_TIME_POSITION : HINT_RELOADED);
  return true;
}

void CGVantrelDoc::NoteStoredDataReadFailure() {
  if (readFailureNoted_.exchange(true)) return;
  vt::Application::PostCall([this, alive = std::weak_ptr<bool>(alive_)] {
    if (alive.lock()) ShowStoredDataReadFailure();
  });
}

void CGVantrelDoc::ShowStoredDataReadFailure() {
  if (!readFailureNoted_ || readFailureTold_) return;
  readFailureTold_ = true;
  ++storedDataFailuresTold_;
  DisplayMessage(MainWindow(), 10212, vt::kMbOk);
}

std::vector<std::string> CGVantrelDoc::ShownFilePaths() const {
  std::vector<std::string> paths;
  ForEachChannel([&](const CGVantrelNgChannel* ch) {
    if (!ch->GetBatch()) return;
    for (std::string& path : ch->GetBatch()->GetFilePaths())
      if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(std::move(path));
  });
  return paths;
}

void CGVantrelDoc::CheckShownFilesLater() {
  if (shownFilesCheckAsked_) return;
  shownFilesCheckAsked_ = true;
  std::vector<std::string> paths = ShownFilePaths();
  if (paths.empty()) return;
  // The verdict comes on the check's thread; the channels are told on this one.
  vt::StoredFileCheck::Request(std::move(paths), [this, alive = alive_] {
    vt::Application::PostCall([this, alive] {
      if (*alive) NoteShownFileDamage();
    });
  });
}

void CGVantrelDoc::NoteShownFileDamage() {
  bool damaged = false;
  ForEachChannel([&](CGVantrelNgChannel* ch) { damaged = ch->NoteKnownDamage() || damaged; });
  if (damaged) UpdateAll(HINT_STORED_DAMAGE, this);
}

bool CGVantrelDoc::ShownFilesSound(bool tell) {
  bool sound = true;
  ForEachChannel([&](CGVantrelNgChannel* ch) { sound = ch->CheckStoredFilesWhole() && sound; });
  if (sound) return true;
  // What the window shows of a damaged file goes with the values the command does not hand on.
  ForEachChannel([](CGVantrelNgChannel* ch) { ch->NoteKnownDamage(); });
  if (tell) {
    TellStoredDataFailure(storedDataFailuresTold_);
  } else {
    readFailureNoted_ = true;
    readFailureTold_ = true;
  }
  UpdateAll(HINT_STORED_DAMAGE, this);
  return false;
}

void CGVantrelDoc::TellStoredDataFailure(int toldBefore) {
  // Told now, where the command fails, and not once more when the window's own word on the
  // failed read comes round; nor now when that word was told since the command began.
  readFailureNoted_ = true;
  readFailureTold_ = true;
  if (storedDataFailuresTold_ != toldBefore) return;
  ++storedDataFailuresTold_;
  DisplayMessage(MainWindow(), 10212, vt::kMbOk);
}

void CGVantrelDoc::TellStoredDataFailureLater(int toldBefore) {
  vt::Application::PostCall([this, toldBefore, alive = std::weak_ptr<bool>(alive_)] {
    if (alive.lock()) TellStoredDataFailure(toldBefore);
  });
}

void CGVantrelDoc::FinishLoad(bool scaleChanged, int hint) {
  // What this load shows is read afresh: a failure of its reads is told again.
  readFailureNoted_ = false;
  readFailureTold_ = false;
  shownFilesCheckAsked_ = false;
  if (graphView_) graphView_->StoreGraphState();
  SetModified();
  RebuildChannelMaps();
  UpdateAll(hint, this);
  if (hint == HINT_RELOADED && HasCursor()) UpdateAll(HINT_CURSOR_B, this);
  if (scaleChanged) DisplayMessage(MainWindow(), 10021, vt::kMbOk);
}
