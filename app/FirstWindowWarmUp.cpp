// The first graph window readied at idle moments: its fonts, then its pictures' memory (see
// FirstWindowWarmUp.h).
#include "app/FirstWindowWarmUp.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "document/ui/GraphWindowWarmUp.h"
#include "platform/base/HeapLimits.h"
#include "platform/gui/Application.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/PixelRatio.h"

namespace vt_app {

namespace {

constexpr int64_t kMiB = int64_t(1) << 20;
// The reserve is taken in pieces below the allocator's limit for blocks from the heap, which
// lie one after the other and, freed, join into one free stretch.
constexpr int64_t kPiece = 4 * kMiB;
// Written at one idle moment: some five hundred page faults, a few milliseconds.
constexpr int64_t kSlice = 2 * kMiB;
// What a window's open makes: its front image and its back bitmap, each made once at the window's
// size; and what the first read of the values takes beside them. The process keeps the reserve
// while it runs, so it holds no picture more than an open makes.
constexpr int kPictures = 2;
constexpr int64_t kBesidePictures = 4 * kMiB;
constexpr int64_t kLargestReserve = 96 * kMiB;

struct Reserve {
  std::vector<void*> pieces;
  int64_t bytes = 0;
  int64_t written = 0;
  bool started = false;
  bool done = false;
};

Reserve& TheReserve() {
  static Reserve reserve;
  return reserve;
}

bool g_windowStarted = false;

// The bytes of a picture of width x height window pixels at a device pixel ratio.
int64_t PictureBytes(int32_t width, int32_t height, double ratio) {
  if (!(ratio > 0.0)) ratio = 1.0;
  // Four bytes a device pixel; a window pixel is ratio x ratio of them, rounded as the pictures
  // round their sides.
  const auto device = [ratio](int32_t side) { return int64_t(std::lround(std::max(side, 0) * ratio)); };
  return device(width) * device(height) * 4;
}

}  // namespace

bool PictureMemoryWarmUp::Start(int64_t pictureBytes) {
  Reserve& r = TheReserve();
  if (r.started) return !r.pieces.empty() || r.done;
  r.started = true;
  pictureBytes = std::max<int64_t>(pictureBytes, 0);
  // Blocks up to a picture (and the reserve's pieces) from the heap; a freed stretch at the heap's
  // end stays with the process up to the reserve and some more. Setting the limits also ends the
  // allocator's own moving of them, which follows the largest block freed so far.
  const int64_t heapBlock = std::min(std::max(pictureBytes + kMiB, 2 * kPiece), vt::LargestHeapBlockLimit());
  const int64_t reserve = std::min(kPictures * pictureBytes + kBesidePictures, kLargestReserve);
  if (!vt::SetHeapLimits(heapBlock, reserve + 4 * kPiece)) {
    r.done = true;
    return false;
  }
  for (int64_t taken = 0; taken < reserve; taken += kPiece) {
    void* piece = std::malloc(size_t(kPiece));
    if (piece == nullptr) break;
    r.pieces.push_back(piece);
  }
  r.bytes = int64_t(r.pieces.size()) * kPiece;
  r.done = r.pieces.empty();
  return true;
}

bool PictureMemoryWarmUp::Step() {
  Reserve& r = TheReserve();
  if (r.done || !r.started) return false;
  if (r.written < r.bytes) {
    assert(r.bytes == int64_t(r.pieces.size()) * kPiece);
    // One write a page hands the page over; what is written does not matter.
    const int64_t page = vt::MemoryPageBytes();
    const int64_t end = std::min(r.written + kSlice, r.bytes);
    for (int64_t at = r.written; at < end; at += page) {
      auto* piece = static_cast<volatile unsigned char*>(r.pieces[size_t(at / kPiece)]);
      piece[at % kPiece] = 0;
    }
    r.written = end;
    return true;
  }
  for (auto it = r.pieces.rbegin(); it != r.pieces.rend(); ++it) std::free(*it);
  r.pieces.clear();
  r.done = true;
  return true;
}

bool PictureMemoryWarmUp::Done() { return TheReserve().done; }

int64_t PictureMemoryWarmUp::ReserveBytes() { return TheReserve().bytes; }

void FirstWindowWarmUp::Start(int32_t width, int32_t height) {
  if (g_windowStarted) return;
  g_windowStarted = true;
  if (width <= 0 || height <= 0) {
    const vt::Rect area = vt::CurrentDesktop().WorkArea();
    width = area.Width();
    height = area.Height();
  }
  PictureMemoryWarmUp::Start(PictureBytes(width, height, vt::ScreenPixelRatio()));
  // The fonts first: a window opened meanwhile needs them more than the pages.
  vt::Application::SetIdleHook([] {
    if (vt_ui::GraphWindowWarmUp::Step() || PictureMemoryWarmUp::Step()) return;
    vt::Application::SetIdleHook({});
  });
}

bool FirstWindowWarmUp::Done() { return vt_ui::GraphWindowWarmUp::Done() && PictureMemoryWarmUp::Done(); }

}  // namespace vt_app
