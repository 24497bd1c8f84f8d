#include "engine/ui/bitmap_resizer.h"

#include <pixman.h>

#include <cstdlib>

namespace gfx {

namespace {

// Fraction bits of the filter's sub-pixel positions: pixman's own choice in its examples, fine
// enough that no banding shows.
constexpr int kSubsampleBits = 4;

pixman_kernel_t KernelFor(ResizeMethod method) {
  switch (method) {
    case ResizeMethod::kGood:
      return PIXMAN_KERNEL_BOX;
    case ResizeMethod::kBetter:
      return PIXMAN_KERNEL_LINEAR;
    case ResizeMethod::kBest:
      return PIXMAN_KERNEL_LANCZOS3;
  }
  return PIXMAN_KERNEL_BOX;
}

// pixman's filter is the reconstruction (in source pixels) convolved with the sampling (in target
// pixels). The method's kernel goes where the coarser grid is: sampling when shrinking, so that
// each target pixel gathers the area it covers; reconstruction when enlarging, so that it
// interpolates between source pixels.
struct AxisKernels {
  pixman_kernel_t reconstruct;
  pixman_kernel_t sample;
};

AxisKernels KernelsFor(ResizeMethod method, double scale) {
  if (scale > 1.0)
    return {PIXMAN_KERNEL_IMPULSE, KernelFor(method)};
  return {KernelFor(method), PIXMAN_KERNEL_IMPULSE};
}

// Premultiplied BGRA is pixman's a8r8g8b8 on a little-endian machine.
pixman_image_t* WrapBitmap(const Bitmap& bitmap) {
  return pixman_image_create_bits_no_clear(PIXMAN_a8r8g8b8, bitmap.width(), bitmap.height(),
                                           reinterpret_cast<uint32_t*>(bitmap.pixels()),
                                           static_cast<int>(bitmap.row_bytes()));
}

}  // namespace

Bitmap ResizeBitmap(const Bitmap& source, ResizeMethod method, int32_t width, int32_t height) {
  if (source.IsEmpty() || width <= 0 || height <= 0)
    return Bitmap();
  if (width == source.width() && height == source.height())
    return source;
  Bitmap target;
  if (!target.AllocatePixels(ImageInfo{width, height, source.alpha_type()}))
    return Bitmap();

  pixman_image_t* from = WrapBitmap(source);
  pixman_image_t* to = WrapBitmap(target);
  if (!from || !to) {
    if (from)
      pixman_image_unref(from);
    if (to)
      pixman_image_unref(to);
    return Bitmap();
  }
  // The transform maps target pixels to source positions.
  const double scale_x = double(source.width()) / width;
  const double scale_y = double(source.height()) / height;
  pixman_transform_t transform;
  pixman_transform_init_scale(&transform, pixman_double_to_fixed(scale_x),
                              pixman_double_to_fixed(scale_y));
  pixman_image_set_transform(from, &transform);
  pixman_image_set_repeat(from, PIXMAN_REPEAT_PAD);

  const AxisKernels kernels_x = KernelsFor(method, scale_x);
  const AxisKernels kernels_y = KernelsFor(method, scale_y);
  int parameter_count = 0;
  pixman_fixed_t* parameters = pixman_filter_create_separable_convolution(
      &parameter_count, pixman_double_to_fixed(scale_x), pixman_double_to_fixed(scale_y),
      kernels_x.reconstruct, kernels_y.reconstruct, kernels_x.sample, kernels_y.sample,
      kSubsampleBits, kSubsampleBits);
  const bool filtered =
      parameters && pixman_image_set_filter(from, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, parameters,
                                            parameter_count);
  std::free(parameters);
  if (filtered) {
    pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, 0, 0, 0, 0, 0, width, height);
  }
  pixman_image_unref(from);
  pixman_image_unref(to);
  return filtered ? target : Bitmap();
}

}  // namespace gfx
