// Drawing at a screen's device pixel ratio: on a scaled screen (1.25, 1.5, 2) a window's pixels
// are drawn with ratio x ratio device pixels each, so that text and lines come out at the
// screen's real resolution instead of being drawn small and enlarged. Drawing code keeps naming
// the window's pixels; only the surfaces know the ratio.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/gui/Color.h"
#include "platform/gui/Geometry.h"

namespace vt {

class Bitmap;
class DeviceContext;

// Device pixels per pixel of the context's surface; 1 for a surface without a ratio or none.
double PixelRatioOf(const DeviceContext& dc);
// Device pixels per pixel of the primary screen, where the work area lies and windows open (1
// without a screen): the ratio a new window's pictures take.
double ScreenPixelRatio();
// A bitmap of width x height pixels, each ratio x ratio device pixels (a window's back buffer);
// a ratio of 1 (or none) gives the plain bitmap of Bitmap::Create. Null as Bitmap::Create.
// unpainted: its pixels as Bitmap::CreateUnpainted leaves them.
std::unique_ptr<Bitmap> CreateBitmapAtRatio(int32_t width, int32_t height, int bitsPerPixel, double ratio,
                                            bool unpainted = false);

// Blends image through mask into dest of a context, device pixel by device pixel: what lies
// under the mask's clear pixels keeps its full resolution (on a scaled surface, finer than the
// window's pixels), and every other device pixel becomes blend(what lay there, the image pixel,
// the mask's grey 0..255) of the image and mask pixels it lies in (from srcX, srcY on). False,
// with nothing drawn, when dest is empty or no room could be had.
using BlendFunction = ColorRef (*)(ColorRef background, ColorRef image, int maskGrey);
bool BlendThroughMask(DeviceContext* dc, const Bitmap& image, const Bitmap& mask, int32_t srcX, int32_t srcY,
                      const Rect& dest, BlendFunction blend);

}  // namespace vt
