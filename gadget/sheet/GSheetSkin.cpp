// The skin of the sheets (see GSheetSkin.h).
#include "gadget/sheet/GSheetSkin.h"

#include "gadget/sheet/GSkSheetColumns.h"

#include "gadget/CGRootMaster.h"
#include "gadget/GDraw.h"
#include "gadget/GPools.h"
#include "gadget/GText.h"
#include "platform/gui/DeviceContext.h"

namespace {
// Holds the whole skin last passed to SetSheetSkin; the cell fill, frame and text colour lookups
// below read its arrays directly, so they give value-initialised colours until SetSheetSkin has
// run.
SGSheetSkin s_skin{};
SGSColumnSkin s_columnSkin{};
// Resolved from the column skin's image and mask ids; nullptr when the id is 0.
CGBitmap* s_columnImage = nullptr;
CGBitmap* s_columnMask = nullptr;
// SetSheetSkin fills all three from the same line skin, each with its own resolved bitmap
// pointers, so each can be replaced on its own later.
SheetLineSkinCopy s_lineSkin, s_channelLineSkin, s_checkIconLineSkin;
SheetIconSet s_checkIcons;

void CopyLineSkin(SheetLineSkinCopy* copy, const SGSLineSkin& skin) {
  copy->skin = skin;
  copy->image = LoadSkinBitmap(skin.image);
  copy->mask = LoadSkinBitmap(skin.mask);
}
}  // namespace

// An id of 0 means no bitmap: it returns nullptr without asking the shared pool.
CGBitmap* LoadSkinBitmap(int32_t id) { return id ? GetSharedBitmap(id) : nullptr; }
// Lets callers pass a bitmap that was never loaded; a null CGBitmap gives a null vt::Bitmap.
const vt::Bitmap* BitmapOf(const CGBitmap* b) { return b ? b->GetBitmap() : nullptr; }

void SetSkSColumnSkin(const SGSColumnSkin& skin) {
  s_columnSkin = skin;
  s_columnImage = LoadSkinBitmap(skin.image);
  s_columnMask = LoadSkinBitmap(skin.mask);
}

void SetSkSCheckIconLineBitmaps(int32_t imageId, int32_t maskId, int32_t cellWidth, int32_t cellHeight) {
  s_checkIcons.image = LoadSkinBitmap(imageId);
  s_checkIcons.mask = LoadSkinBitmap(maskId);
  s_checkIcons.cellWidth = cellWidth;
  s_checkIcons.cellHeight = cellHeight;
}

// s_skin is stored first so that the colour lookups are current before the column, line and icon
// copies are rebuilt; checkIcon holds image id, mask id, cell width and cell height, in that
// order.
void SetSheetSkin(const SGSheetSkin& skin) {
  s_skin = skin;
  SetSkSColumnSkin(skin.column);
  CopyLineSkin(&s_lineSkin, skin.line);
  CopyLineSkin(&s_checkIconLineSkin, skin.line);
  SetSkSCheckIconLineBitmaps(skin.checkIcon[0], skin.checkIcon[1], skin.checkIcon[2], skin.checkIcon[3]);
  CopyLineSkin(&s_channelLineSkin, skin.line);
  // The second check-icon block is read by no gadget; its bitmaps are only pooled.
  for (int copy = 0; copy < 2; ++copy) {
    LoadSkinBitmap(skin.checkIcon2[0]);
    LoadSkinBitmap(skin.checkIcon2[1]);
  }
  // Each block is copied whole into the class-wide column skins of GSkSheetColumns.cpp, which
  // resolve their own bitmap fields.
  SetSkSComboBoxsSkin(skin.comboBlock);
  SetSkSPushButtonsSkin(skin.pushBlock);
  SetSkSTogLabelButtonsSkin(skin.togLabelBlock);
  SetSkSCyclicLabelsSkin(skin.cyclicBlock);
  SetSkSTogIconButtonsSkin(skin.togIconBlock);
}

// Returns every copy to its value-initialised state and clears the bitmap pointers; nothing is
// released here.
void ResetSheetSkin() {
  s_skin = SGSheetSkin{};
  s_columnSkin = SGSColumnSkin{};
  s_columnImage = s_columnMask = nullptr;
  s_lineSkin = s_channelLineSkin = s_checkIconLineSkin = SheetLineSkinCopy{};
  s_checkIcons = SheetIconSet{};
  ResetSheetColumnSkins();
}

const SGSheetSkin& SheetSkin() { return s_skin; }
const SGSColumnSkin& SheetColumnSkin() { return s_columnSkin; }
const vt::Bitmap* SheetColumnImage() { return BitmapOf(s_columnImage); }
const vt::Bitmap* SheetColumnMask() { return BitmapOf(s_columnMask); }
namespace vt {

const SheetLineSkinCopy& SkSLineSkin() { return s_lineSkin; }
const SheetLineSkinCopy& SkSChannelLineSkin() { return s_channelLineSkin; }
const SheetLineSkinCopy& SkSCheckIconLineSkin() { return s_checkIconLineSkin; }
const SheetIconSet& SkSCheckIconLineIcons() { return s_checkIcons; }

}  // namespace vt

// Index is selected ? 2 : 0 plus 1 for odd lines: even 0, odd 1, even selected 2, odd selected 3.
// With the built-in skin an odd selected line gets cellFill[3], 0x028F8F8F.
vt::ColorRef SheetCellFill(bool even, bool selected) {
  return static_cast<vt::ColorRef>(s_skin.cellFill[(selected ? 2 : 0) + (even ? 0 : 1)]);
}

void DrawSheetCellFrame(vt::DeviceContext* dc, bool even, bool selected, int frameWidth,
                        const vt::Rect& rect) {
  // Uses the same index as SheetCellFill, so a cell's frame row and fill always come from the same
  // case; the row's four entries are the four frame colours.
  const int k = (selected ? 2 : 0) + (even ? 0 : 1);
  const int32_t* f = s_skin.cellFrame[k];
  FillFramedRect(dc, rect, frameWidth, SheetCellFill(even, selected), static_cast<vt::ColorRef>(f[0]),
                 static_cast<vt::ColorRef>(f[1]), static_cast<vt::ColorRef>(f[2]),
                 static_cast<vt::ColorRef>(f[3]));
}

// State 3 picks entries 0/1 and every other state 2/3; selection adds 1. For example state 3
// selected gives cellText[1].
vt::ColorRef SheetCellTextColor(int state, bool selected) {
  return static_cast<vt::ColorRef>(s_skin.cellText[(state == 3 ? 0 : 2) + (selected ? 1 : 0)]);
}

void DrawSheetCellText(vt::DeviceContext* dc, int state, bool selected, int margin, int alignment,
                       const vt::Font* font, const std::string& text, const vt::Rect& rect) {
  DrawTextInRect(rect, alignment, 0, 0, SheetCellTextColor(state, selected), font, text, margin, dc);
}

// Picks one of eight strip cells: odd adds 4, selected adds 2, a state other than 3 adds 1. An odd
// selected line in state 3 gives 4 + 2 + 0 = 6.
int SkinnedLineCellIndex(bool even, bool selected, int state) {
  return (even ? 0 : 4) + (selected ? 2 : 0) + (state != 3 ? 1 : 0);
}

void DrawSkinnedLineCell(vt::DeviceContext* dc, bool even, bool selected, int state, const SGSLineSkin& skin,
                         const vt::Bitmap* image, const vt::Bitmap* mask, const vt::Rect& rect) {
  // The zebra fill goes down first with a zero-width frame; the nine-slice face is then drawn over
  // it.
  DrawSheetCellFrame(dc, even, selected, 0, rect);
  DrawNineSliceCell(dc, image, mask, SkinnedLineCellIndex(even, selected, state), skin.cellWidth,
                    skin.cellHeight, skin.marginLeft, skin.marginTop, skin.marginRight, skin.marginBottom,
                    rect);
}

void DrawLineHeaderText(vt::DeviceContext* dc, const std::string& text, const SGSLineSkin& skin,
                        bool selected, int state, const vt::Font* font, int alignment, const vt::Rect& rect) {
  // A selected header shifts both the shadow and the text by selectedDx/selectedDy, so they move
  // together; the shadow is drawn first and the text over it.
  const int dx = selected ? skin.selectedDx : 0, dy = selected ? skin.selectedDy : 0;
  DrawTextInRect(rect, alignment, dx + skin.shadowDx, dy + skin.shadowDy,
                 static_cast<vt::ColorRef>(skin.colorShadow), font, text, 5, dc);
  // State 3 takes the active pair and every other state the inactive pair.
  const int32_t colour = state == 3 ? (selected ? skin.colorActiveSelected : skin.colorActive)
                                    : (selected ? skin.colorInactiveSelected : skin.colorInactive);
  DrawTextInRect(rect, alignment, dx, dy, static_cast<vt::ColorRef>(colour), font, text, 5, dc);
}

// No clamping: margins wider than the rectangle leave right < left.
vt::Rect ShrinkByMargins(const vt::Rect& r, int left, int top, int right, int bottom) {
  return vt::Rect{r.left + left, r.top + top, r.right - right, r.bottom - bottom};
}
