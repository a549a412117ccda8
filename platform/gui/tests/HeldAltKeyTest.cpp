// The held-Alt filter's decision, event by event: an Alt handed back late into the menu that its
// own letter opened is dropped with its release; an Alt the window system gives straight, an Alt
// pressed while the menu was open already, and every other key pass as they would without it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/qt/HeldAltKey.h"

namespace vt {
namespace {

enum class Kind { Override, Press, Release };
// Who sent it: the window system itself (the moment of the key) or the bridge handing it back.
enum class From { System, Posted };

struct Step {
  Kind kind;
  From from;
  bool alt;
  int popup;  // 0: no popup open; 1, 2: two different popups
  bool dropped;
};

struct Case {
  const char* what;
  std::vector<Step> steps;
};

const int kMenus[3] = {};

const void* PopupOf(int popup) { return popup == 0 ? nullptr : &kMenus[popup]; }

TEST(HeldAltKeyTest, DropsOnlyTheLateAltOfTheMenuItsLetterOpened) {
  const Kind O = Kind::Override, P = Kind::Press, R = Kind::Release;
  const From S = From::System, Q = From::Posted;
  const Case cases[] = {
      {"Alt+F under a reader: File opened by the letter before the Alt came back",
       {{O, S, true, 0, false}, {P, Q, true, 1, true}, {R, Q, true, 1, true}}},
      {"the same keys without a reader: nothing is held back",
       {{O, S, true, 0, false}, {P, S, true, 0, false}, {R, S, true, 0, false}}},
      {"a key straight from the window system in a menu opened after it passes",
       {{O, S, true, 0, false}, {P, S, true, 1, false}, {R, S, true, 1, false}}},
      {"Alt pressed in an open menu closes it, handed back late or not",
       {{O, S, true, 1, false}, {P, Q, true, 1, false}, {R, Q, true, 1, false}}},
      {"Alt pressed in an open menu that closed before the key came back passes",
       {{O, S, true, 1, false}, {P, Q, true, 0, false}, {R, Q, true, 0, false}}},
      {"Alt handed back late where no popup is open passes",
       {{O, S, true, 0, false}, {P, Q, true, 0, false}, {R, Q, true, 0, false}}},
      {"a submenu its letter opened from an open menu keeps the late Alt away",
       {{O, S, true, 1, false}, {P, Q, true, 2, true}, {R, Q, true, 2, true}}},
      {"a posted shortcut check is not the moment of the key",
       {{O, S, true, 0, false}, {O, Q, true, 1, false}, {P, Q, true, 1, true}, {R, Q, true, 1, true}}},
      {"the letter itself, handed back late into its menu, passes",
       {{O, S, false, 0, false}, {P, Q, false, 1, false}, {R, Q, false, 1, false}}},
      {"only the release that goes with a dropped press is dropped, once",
       {{O, S, true, 0, false},
        {P, Q, true, 1, true},
        {R, Q, true, 1, true},
        {R, Q, true, 1, false},
        {O, S, true, 1, false},
        {P, Q, true, 1, false},
        {R, Q, true, 1, false}}},
      {"a release whose press passed passes, though a menu opened in between",
       {{O, S, true, 0, false}, {P, Q, true, 0, false}, {R, Q, true, 1, false}}},
      {"the shortcut check is never dropped, whatever is open",
       {{O, S, true, 0, false}, {O, Q, true, 2, false}, {O, S, true, 1, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeldAltKey filter;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      const bool dropped =
          filter.Drop(s.kind == Kind::Override, s.kind == Kind::Press, s.kind == Kind::Release,
                      s.from == From::System, s.alt, PopupOf(s.popup));
      EXPECT_EQ(dropped, s.dropped) << "event " << i;
    }
  }
}

}  // namespace
}  // namespace vt
