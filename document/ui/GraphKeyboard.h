// The keyboard of a graph window's trend view: Tab and Shift+Tab walk the group's page tabs, the
// plot and the legend's items, a ring shows which one holds the focus, Space (or Enter) works it
// as a click does (a tab shows its group, a legend item shows or hides its trace), the arrows on
// the tab row and Ctrl+Page Up / Ctrl+Page Down show the previous or the next group.
//
// The stops are the nodes a screen reader finds in the view (GAccessible.h): what the keyboard
// reaches is what is read, and a key works a stop through the root's own mouse handling at the
// point the node's action clicks, so that it does exactly what the click does. The walk wraps.
// The focus follows a click on a stop; the ring shows again with the next key.
#pragma once
#include <cstdint>
#include <vector>

#include "gadget/GadgetKeyFocus.h"
#include "platform/gui/AccessibleProvider.h"
#include "platform/gui/Geometry.h"

class CGRoot;
class CGPrimitive;

namespace vt {

class GraphKeyboard : public GadgetKeyFocus {
 public:
  struct Stop {
    AccessKey key;
    AccessRole role = AccessRole::Grouping;
    Rect hit;               // where its click goes (empty: it takes none)
    Rect ring;              // where its ring is drawn
    bool selected = false;  // a page tab: its group is shown
  };

  explicit GraphKeyboard(CGRoot* root) : root_(root) {}

  bool OnKeyDown(uint32_t vk, bool shift) override;
  bool CarryOn(CGPrimitive*, bool) override { return false; }
  void OnMousePress(int32_t x, int32_t y) override;
  void DrawFocus(DeviceContext* dc) override;
  void Forget(CGPrimitive* gadget) override;

  // The stops in walk order, as the view shows them now.
  std::vector<Stop> Stops() const;
  // The focused stop's key (owner 0 while none is).
  const AccessKey& Focused() const { return focused_; }
  bool RingShown() const { return shown_ && focused_.owner != 0; }
  // Marks the focused stop's node focused in a tree described of the root.
  void MarkFocus(AccessNode* tree) const;

  bool Move(bool forward);
  bool Press();
  // Shows the group delta pages on from the shown one (wrapping); the focus goes to its tab when
  // it stood on the tab row.
  bool StepPage(int delta);

 private:
  void Land(const Stop& stop);
  void RedrawRing();
  // The stop under the last click becomes the focused one.
  void TakeClick();

  CGRoot* root_;
  AccessKey focused_{};
  Rect ring_{};
  bool shown_ = false;
  bool pressing_ = false;  // our own click is being routed
  bool clicked_ = false;   // a click since the last key, at click_
  Point click_{};
};

}  // namespace vt
