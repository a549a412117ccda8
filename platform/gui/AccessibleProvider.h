// What a screen reader is told of a host window's drawn content, without Qt: the client of a
// host (a gadget root) describes what it shows as a tree of plain nodes, and the platform's
// window side hands that tree to the desktop's accessibility bus, one accessible object per node.
//
// The tree is a snapshot, made again whenever the window may have changed; a node keeps its
// identity across snapshots through its key (the object that showed it and a part of that
// object: a line of a column, a trace of a plot), so that an assistive client that holds a node
// finds it again, and an action on a node (press, toggle) reaches what it stands for.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gui/Geometry.h"

namespace vt {

class HostClient;

// The kinds of nodes, named as a desktop's accessibility roles.
enum class AccessRole : uint8_t {
  Grouping,
  Label,
  PushButton,
  CheckBox,
  RadioButton,
  Edit,
  ComboBox,
  Table,
  Row,
  Cell,
  ColumnHeader,
  List,
  ListItem,
  PageTabList,
  PageTab,
  Graphic,
  ProgressBar,
};

// State bits of a node.
inline constexpr uint32_t kAccessFocusable = 1u << 0;
inline constexpr uint32_t kAccessFocused = 1u << 1;
inline constexpr uint32_t kAccessCheckable = 1u << 2;
inline constexpr uint32_t kAccessChecked = 1u << 3;
inline constexpr uint32_t kAccessDisabled = 1u << 4;
inline constexpr uint32_t kAccessSelectable = 1u << 5;
inline constexpr uint32_t kAccessSelected = 1u << 6;
inline constexpr uint32_t kAccessReadOnly = 1u << 7;
// Drawn nowhere on the screen now: scrolled or folded out of the view that holds it (a row of a
// scrolled table, a legend item below the legend's fold, a page tab past the strip). It stays in
// the tree, so that a reader's counts hold, but is told as neither visible nor showing, is not
// found at a point, and takes no action (a click at its place would hit what is drawn there).
inline constexpr uint32_t kAccessOffscreen = 1u << 8;
// Folds what is drawn under it (a heading's expand box); expanded while that is unfolded.
inline constexpr uint32_t kAccessExpandable = 1u << 9;
inline constexpr uint32_t kAccessExpanded = 1u << 10;

enum class AccessAction : uint8_t { Press, Toggle };

// The identity of a node: the object that showed it and the part of it.
struct AccessKey {
  uintptr_t owner = 0;
  uint64_t part = 0;
  bool operator==(const AccessKey& o) const { return owner == o.owner && part == o.part; }
  bool operator<(const AccessKey& o) const { return owner != o.owner ? owner < o.owner : part < o.part; }
};

struct AccessNode {
  AccessKey key;
  AccessRole role = AccessRole::Grouping;
  std::string name;
  std::string value;        // the text of a field, the choice of a drop-down, a cell's text
  std::string description;  // a help text
  uint32_t state = 0;       // kAccess... bits
  Rect bounds;              // host client coordinates
  bool pressable = false;   // the press (or toggle, for a check box) action
  // A table's whole size, the rows and columns of its content whether shown or not (a reader's
  // table navigation counts on them), and the column that heads each row (-1: none). A table's
  // children are its column titles and the cells of its shown rows, in reading order.
  int rowCount = 0;
  int columnCount = 0;
  int rowHeaderColumn = -1;
  // A table's selected rows, ascending, of the whole table: a row not shown has no cells to
  // tell it, and a reader asks the table for its selection as a whole.
  std::vector<int> selectedRows;
  // A cell's place in its table, and a column title's column (its row -1); -1 outside a table.
  int row = -1;
  int column = -1;
  std::vector<AccessNode> children;
};

// Describes the drawn content of host clients; the layer that owns the clients installs one.
class AccessibleProvider {
 public:
  virtual ~AccessibleProvider() = default;
  // Fills root's children with what client shows; false when the client is not one it knows.
  virtual bool Describe(HostClient* client, AccessNode* root) = 0;
  // Performs the action on the node with the key; false when no shown node has it.
  virtual bool Act(HostClient* client, const AccessKey& key, AccessAction action) = 0;
};

// The process's provider (null by default, and after it is set to null).
void SetAccessibleProvider(AccessibleProvider* provider);
AccessibleProvider* GetAccessibleProvider();

// The node with the key in the tree below root (root itself included); null when none.
const AccessNode* FindAccessNode(const AccessNode& root, const AccessKey& key);

// The words a switch's state is read with where no role says it ("checked", "not checked"), by
// the checked bit of state.
std::string CheckedStateWords(uint32_t state);

}  // namespace vt
