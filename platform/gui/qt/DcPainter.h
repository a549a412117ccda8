// A QPainter opened on a device context for one drawing operation.
//
// Pixel surfaces get a fresh painter each time, so two contexts on one image (a paint context
// and a borrowed window context) never hold painters at once; a 1-bit surface is painted through
// an RGB copy and thresholded back. Printers reuse their open painter, saved and restored around
// the operation. Smoothing is off and the context's clip rectangle, within its paint area, is applied.
#pragma once
#include <QImage>
#include <QPainter>
#include <optional>

#include "platform/gui/Geometry.h"

namespace vt {

class DeviceContext;

class DcPainter {
 public:
  // inside: the caller draws only inside the context's drawable area (clip and bounds), so the
  // painter needs no clip of its own; a printer's page then records no clip for the operation.
  explicit DcPainter(DeviceContext& dc, bool inside = false);
  // For drawings whose pixels depend on where the clip starts them (Qt steps a gradient along
  // each span from its first pixel): with a paint area on a colour surface, the drawing is made
  // within the clip alone, on a picture of the surface's size of which only the paint area's rows
  // are copied in, and only the paint area's pixels are copied back at the end. A part of a
  // window painted apart then holds the pixels of the window painted whole.
  struct AsWhole {};
  DcPainter(DeviceContext& dc, AsWhole);
  // For a small drawing the clip cuts (a text across its edge): on a colour surface of one device
  // pixel a unit with no painter of the context's own, the drawing is made without a clip on a
  // picture kept for the thread, holding a copy of the surface's pixels inside `reach` (the whole
  // of what the drawing can touch), and only those within the drawable area are copied back.
  // Qt cuts a glyph at a clip with a table of the clip's spans, an entry for every row of the
  // surface, made afresh for each painter: tens of kilobytes for every text so cut. Elsewhere as
  // the plain constructor.
  struct CutByBounds {
    Rect reach;
  };
  DcPainter(DeviceContext& dc, CutByBounds cut);
  ~DcPainter();
  DcPainter(const DcPainter&) = delete;
  DcPainter& operator=(const DcPainter&) = delete;

  // Null when the context has nothing to draw on.
  QPainter* operator->() { return painter_; }
  QPainter* get() { return painter_; }
  explicit operator bool() const { return painter_ != nullptr; }

 private:
  void Open(bool inside);

  DeviceContext& dc_;
  QPainter* painter_ = nullptr;
  bool persistent_ = false;
  std::optional<QPainter> own_;
  QImage monoCopy_;  // RGB stand-in for a 1-bit surface
  // AsWhole: the picture drawn on and the device pixels of the paint area it gives back.
  QImage aside_;
  Rect giveBack_;
  // CutByBounds: the kept picture, the surface's pixels it holds from its corner, and those of
  // them within the drawable area, copied back at the end.
  QImage* scratch_ = nullptr;
  Rect scratchBox_, shown_;
};

}  // namespace vt
