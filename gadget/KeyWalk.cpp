// The walk over a root's accessible tree and the press at a control's middle (see KeyWalk.h).
#include "gadget/KeyWalk.h"

#include <cassert>

#include "gadget/CGRoot.h"
#include "gadget/GAccessible.h"
#include "platform/gui/VirtualKeys.h"

namespace vt {

// The press carries kMkLButton together with the held bits, and the release carries only the held
// bits. The middle is found by integer division, so left 10 and right 21 give x 15.
void PressAtMiddle(HostClient* client, const Rect& r, uint32_t held) {
  if (!client) return;
  const int32_t x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
  client->OnLButtonDown(uint32_t(kMkLButton) | held, x, y);
  client->OnLButtonUp(held, x, y);
}

std::vector<KeyWalk::Stop> KeyWalk::WalkStops() const {
  if (!root_) return {};
  AccessNode tree;
  // The tree is described anew on each call, so the stops follow the window as it is drawn now.
  DescribeAccessRoot(root_, &tree);
  return WalkStopsIn(tree);
}

std::vector<KeyWalk::Stop> KeyWalk::WalkStopsIn(const AccessNode& tree) const {
  std::vector<Stop> stops;
  Collect(tree, nullptr, 0, &stops);
  return stops;
}

void KeyWalk::Collect(const AccessNode& node, const AccessNode* parent, size_t index,
                      std::vector<Stop>* out) const {
  // A node's own stops are appended before those of its children, so the walk is in pre-order.
  // When StopsOf returns false, the node's whole subtree is left out.
  if (!StopsOf(node, parent, index, out)) return;
  for (size_t i = 0; i < node.children.size(); ++i) Collect(node.children[i], &node, i, out);
}

int KeyWalk::IndexOf(const std::vector<Stop>& stops, const AccessKey& key) {
  for (size_t i = 0; i < stops.size(); ++i)
    if (stops[i].key == key) return int(i);
  return -1;
}

size_t KeyWalk::Step(size_t n, int at, bool forward) {
  assert(n > 0);
  if (at < 0) return forward ? 0 : n - 1;
  // n is added before subtracting, so the unsigned value cannot wrap below zero. With n 5, forward
  // from 4 gives 0, and backward from 0 gives (0 + 4) % 5 = 4.
  return forward ? (size_t(at) + 1) % n : (size_t(at) + n - 1) % n;
}

void KeyWalk::PressAt(const Rect& r, uint32_t held) {
  // pressing_ is set only for the length of the press, so code reached through it can tell, by
  // Pressing(), that this click is the walk's own and not the user's.
  pressing_ = true;
  PressAtMiddle(root_, r, held);
  pressing_ = false;
}

}  // namespace vt
