// The one keyboard walk of a drawn window: Tab and Shift+Tab go from stop to stop in the order a
// screen reader reads the window's accessible tree (GAccessible.h), wrapping at either end, and
// a key that works a stop does so by a press and a release at the middle of what it clicks,
// through the root's own mouse handling, so that it does exactly what the click does.
//
// A window does not walk its gadgets itself: it says which nodes of its tree are stops, and what
// each one is (StopsOf). What the keyboard reaches is then what is read, and a new window gets
// its Tab order by describing its stops. The graph window's views (a plot, legend items, page
// tabs, tables) and the dialogs (fields, buttons, a sheet's working columns, a set of pages)
// describe theirs; each keeps what its stops do on landing and on a press.
#pragma once
#include <cstdint>
#include <vector>

#include "gadget/GadgetKeyFocus.h"
#include "platform/gui/AccessibleProvider.h"
#include "platform/gui/Geometry.h"

class CGRoot;
class CGPrimitive;

namespace vt {

class HostClient;

// A press and a release of the left button at the middle of r (client coordinates), through the
// client as the host's own click goes; held: the modifier bits held with it (kMkShift).
void PressAtMiddle(HostClient* client, const Rect& r, uint32_t held = 0);

class KeyWalk : public GadgetKeyFocus {
 public:
  struct Stop {
    AccessKey key;
    AccessRole role = AccessRole::Grouping;
    int kind = 0;        // what the window calls the stop
    Rect hit;            // where its press goes (empty: it takes none)
    Rect ring;           // where its ring is drawn
    uint32_t state = 0;  // the node's kAccess... bits
    Rect fold;           // a heading's expand box (empty: none)
  };

  explicit KeyWalk(CGRoot* root) : root_(root) {}

  // The stops in walk order, as the window shows them now.
  std::vector<Stop> WalkStops() const;
  // The stops in walk order in a tree described of the root.
  std::vector<Stop> WalkStopsIn(const AccessNode& tree) const;

  // The index of the stop with the key in stops, -1 when none has it.
  static int IndexOf(const std::vector<Stop>& stops, const AccessKey& key);
  // The stop after (forward) or before the one at at among n, wrapping; with at < 0 the first
  // (or the last). n > 0.
  static size_t Step(size_t n, int at, bool forward);

 protected:
  // The stops node stands for, appended to out, in the order they are walked; false when the
  // walk is not to go on into node's children. parent: the node that holds node (null for the
  // root), of which node is the child at index.
  virtual bool StopsOf(const AccessNode& node, const AccessNode* parent, size_t index,
                       std::vector<Stop>* out) const = 0;
  // Presses the middle of r as a click does; the walk's own press is not taken as the user's
  // click (Pressing()).
  void PressAt(const Rect& r, uint32_t held = 0);
  bool Pressing() const { return pressing_; }

  CGRoot* root_;

 private:
  void Collect(const AccessNode& node, const AccessNode* parent, size_t index, std::vector<Stop>* out) const;
  bool pressing_ = false;
};

}  // namespace vt
