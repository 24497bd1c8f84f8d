// Operations that make a new ScaledBitmapSet from another one.
//
// Both work on every representation at once, each at its own scale (a target of 50 × 25 image
// units is 100 × 50 pixels in a 2x representation). They compute eagerly: the toolkit's sets here
// have no deferred sources.
//
// Threading: that of the set (see scaled_bitmap_set.h).
#ifndef ENGINE_UI_SCALED_BITMAP_SET_OPERATIONS_H_
#define ENGINE_UI_SCALED_BITMAP_SET_OPERATIONS_H_

#include "engine/ui/bitmap_resizer.h"
#include "engine/ui/geometry.h"
#include "engine/ui/scaled_bitmap_set.h"

namespace gfx {

// `set` resized to `target` (image units) with `method`. A target equal to the set's size gives
// `set` itself, shared. Otherwise each representation becomes a bitmap of the target times its
// scale, rounded up; an empty target gives representations without pixels, and a set whose size
// is the target.
ScaledBitmapSet CreateResizedScaledBitmapSet(const ScaledBitmapSet& set,
                                             ResizeMethod method,
                                             const Size& target);

// The part of `set` inside `subset` (image units), clipped to the set's bounds: each
// representation keeps the pixels of the rectangle scaled to it (the enclosing pixel rectangle).
// The null set when `set` is null or nothing of `subset` lies inside it.
ScaledBitmapSet ExtractScaledBitmapSubset(const ScaledBitmapSet& set, const Rect& subset);

}  // namespace gfx

#endif  // ENGINE_UI_SCALED_BITMAP_SET_OPERATIONS_H_
