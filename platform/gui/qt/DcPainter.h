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
  QRect giveBack_;
};

}  // namespace vt
