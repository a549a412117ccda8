// Skin cells: reading them from a skin block and drawing them (see GSkinCell.h). The bitmaps
// are looked up in the root master's pool when drawn, so a block outlives the pool safely.
#include "gadget/GSkinCell.h"

#include "gadget/CGRootMaster.h"
#include "gadget/GDraw.h"
#include "gadget/GPools.h"
#include "platform/gui/Geometry.h"

int ReadSkinWord(const unsigned char* block, std::size_t at) {
  const uint32_t v = uint32_t(block[at]) | uint32_t(block[at + 1]) << 8 | uint32_t(block[at + 2]) << 16 |
                     uint32_t(block[at + 3]) << 24;
  return static_cast<int>(v);
}

// Reads eight consecutive words, 32 bytes from at, in the order image id, mask id, cell width,
// cell height, then the left, top, right and bottom margins. ReadArrowSkin relies on a cell ending
// 32 bytes after it starts.
SGSkinCell ReadSkinCell(const unsigned char* block, std::size_t at) {
  SGSkinCell c;
  c.imageId = ReadSkinWord(block, at);
  c.maskId = ReadSkinWord(block, at + 4);
  c.cellWidth = ReadSkinWord(block, at + 8);
  c.cellHeight = ReadSkinWord(block, at + 12);
  c.leftMargin = ReadSkinWord(block, at + 16);
  c.topMargin = ReadSkinWord(block, at + 20);
  c.rightMargin = ReadSkinWord(block, at + 24);
  c.bottomMargin = ReadSkinWord(block, at + 28);
  return c;
}

// Pulls the bitmap into the shared pool ahead of any drawing and ignores the result. Id 0 stands
// for no bitmap and is skipped.
void PreloadSkinBitmap(int resourceId) {
  if (resourceId) GetSharedBitmap(resourceId);
}

// Looks the bitmap up anew on every call. It gives null for id 0 and when the pool has no bitmap,
// so each caller checks the result.
const vt::Bitmap* PooledSkinBitmap(int resourceId) {
  if (!resourceId) return nullptr;
  CGBitmap* b = GetSharedBitmap(resourceId);
  return b ? b->GetBitmap() : nullptr;
}

void DrawSkinCell(vt::DeviceContext* dc, const SGSkinCell& cell, int state, const vt::Rect& dest) {
  const vt::Bitmap* image = PooledSkinBitmap(cell.imageId);
  // Nothing is drawn without an image or with a cell size that is not positive. A missing mask
  // still reaches the nine-slice drawing, as null.
  if (!image || cell.cellWidth <= 0 || cell.cellHeight <= 0) return;
  DrawNineSliceCell(dc, image, PooledSkinBitmap(cell.maskId), state, cell.cellWidth, cell.cellHeight,
                    cell.leftMargin, cell.topMargin, cell.rightMargin, cell.bottomMargin, dest);
}

// The arrow skin takes 48 bytes: the face cell at 0 to 31, then the glyph's image id, mask id,
// width and height at 32, 36, 40 and 44. All four non-zero ids are pooled at once.
vt::SGArrowSkin ReadArrowSkin(const unsigned char* block) {
  vt::SGArrowSkin s;
  s.face = ReadSkinCell(block, 0);
  s.glyphImageId = ReadSkinWord(block, 32);
  s.glyphMaskId = ReadSkinWord(block, 36);
  s.glyphWidth = ReadSkinWord(block, 40);
  s.glyphHeight = ReadSkinWord(block, 44);
  PreloadSkinBitmap(s.face.imageId);
  PreloadSkinBitmap(s.face.maskId);
  PreloadSkinBitmap(s.glyphImageId);
  PreloadSkinBitmap(s.glyphMaskId);
  return s;
}

void DrawArrowSkin(vt::DeviceContext* dc, const vt::SGArrowSkin& skin, int state, const vt::Rect& rect) {
  // The face is drawn first and the glyph is blended over the same rect, so the glyph lies on top.
  // The face is drawn even when the glyph is missing or has no size.
  DrawSkinCell(dc, skin.face, state, rect);
  const vt::Bitmap* glyph = PooledSkinBitmap(skin.glyphImageId);
  if (!glyph || skin.glyphWidth <= 0 || skin.glyphHeight <= 0) return;
  DrawBitmapCellBlended(dc, rect, glyph, PooledSkinBitmap(skin.glyphMaskId), state, skin.glyphWidth,
                        skin.glyphHeight);
}
