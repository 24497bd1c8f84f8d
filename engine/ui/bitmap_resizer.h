// Resizing bitmaps, on pixman's separable-convolution filters.
//
// The three methods rise in quality and cost, as the toolkit's resize methods do:
//   kGood    box: shrinking averages the source pixels each target pixel covers; enlarging
//            repeats pixels;
//   kBetter  tent: a wider, smoother average when shrinking; bilinear when enlarging;
//   kBest    Lanczos-3: sharpest either way, and the widest filter of the three.
// Pixels are premultiplied throughout, so that transparent neighbours do not bleed colour; the
// picture's edges are extended rather than faded to transparent.
//
// Threading: any thread.
#ifndef ENGINE_UI_BITMAP_RESIZER_H_
#define ENGINE_UI_BITMAP_RESIZER_H_

#include <cstdint>

#include "engine/ui/bitmap.h"

namespace gfx {

enum class ResizeMethod { kGood = 0, kBetter = 1, kBest = 2 };

// A new bitmap of width × height pixels; the empty bitmap when `source` has no pixels, the
// target is empty or the memory cannot be had. A target of the source's own size gives a copy
// that shares its pixels.
Bitmap ResizeBitmap(const Bitmap& source, ResizeMethod method, int32_t width, int32_t height);

}  // namespace gfx

#endif  // ENGINE_UI_BITMAP_RESIZER_H_
