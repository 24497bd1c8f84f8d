#include "engine/ui/png_codec.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <limits>
#include <utility>

namespace gfx {

namespace {

// Everything the libpng callbacks touch. The functions that call setjmp keep their own state
// here, not in locals, so that a longjmp back into them leaves nothing half-destroyed.
struct DecodeState {
  std::span<const uint8_t> input;
  size_t offset = 0;
  Bitmap* bitmap = nullptr;
};

struct EncodeState {
  const Bitmap* bitmap = nullptr;
  bool discard_transparency = false;
  std::vector<uint8_t>* output = nullptr;
  // One unpremultiplied row at a time.
  std::vector<uint8_t> row;
};

[[noreturn]] void OnPngError(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void ReadFromMemory(png_structp png, png_bytep data, size_t length) {
  auto* state = static_cast<DecodeState*>(png_get_io_ptr(png));
  if (length > state->input.size() - state->offset)
    png_error(png, "read past the end of the data");
  std::memcpy(data, state->input.data() + state->offset, length);
  state->offset += length;
}

void WriteToVector(png_structp png, png_bytep data, size_t length) {
  auto* state = static_cast<EncodeState*>(png_get_io_ptr(png));
  state->output->insert(state->output->end(), data, data + length);
}

void FlushNothing(png_structp) {}

// Asks libpng for 8-bit BGRA whatever the file holds; true when the picture has alpha.
bool RequestBgra(png_structp png, png_infop info) {
  const int color_type = png_get_color_type(png, info);
  const int bit_depth = png_get_bit_depth(png, info);
  if (color_type == PNG_COLOR_TYPE_PALETTE)
    png_set_palette_to_rgb(png);
  if (color_type == PNG_COLOR_TYPE_GRAY && bit_depth < 8)
    png_set_expand_gray_1_2_4_to_8(png);
  bool has_alpha = (color_type & PNG_COLOR_MASK_ALPHA) != 0;
  if (png_get_valid(png, info, PNG_INFO_tRNS)) {
    png_set_tRNS_to_alpha(png);
    has_alpha = true;
  }
  if (bit_depth == 16)
    png_set_strip_16(png);
  if (!(color_type & PNG_COLOR_MASK_COLOR))
    png_set_gray_to_rgb(png);
  png_set_bgr(png);
  if (!has_alpha)
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  return has_alpha;
}

// The libpng part of Decode(). Only trivially destructible locals: libpng leaves it by longjmp.
bool DecodeRows(png_structp png, png_infop info, DecodeState* state) {
  if (setjmp(png_jmpbuf(png)))
    return false;
  png_set_read_fn(png, state, &ReadFromMemory);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (width > uint32_t{std::numeric_limits<int32_t>::max()} ||
      height > uint32_t{std::numeric_limits<int32_t>::max()}) {
    return false;
  }
  const bool has_alpha = RequestBgra(png, info);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const ImageInfo image_info{static_cast<int32_t>(width), static_cast<int32_t>(height),
                             has_alpha ? AlphaType::kPremultiplied : AlphaType::kOpaque};
  if (png_get_rowbytes(png, info) != image_info.MinRowBytes())
    return false;
  // Refuses sizes the library does not make before any memory is asked for.
  if (!state->bitmap->AllocatePixels(image_info))
    return false;
  Bitmap& bitmap = *state->bitmap;
  // A plain file is premultiplied row by row, while the row is still in the cache; an interlaced
  // one only once its last pass has filled every row.
  const bool premultiply_rows = has_alpha && passes == 1;
  for (int pass = 0; pass < passes; ++pass) {
    for (png_uint_32 y = 0; y < height; ++y) {
      uint8_t* row = bitmap.row(static_cast<int32_t>(y));
      png_read_row(png, row, nullptr);
      if (premultiply_rows)
        PremultiplyRow(row, width);
    }
  }
  if (has_alpha && !premultiply_rows) {
    for (png_uint_32 y = 0; y < height; ++y)
      PremultiplyRow(bitmap.row(static_cast<int32_t>(y)), width);
  }
  return true;
}

bool EncodeRows(png_structp png, png_infop info, EncodeState* state) {
  if (setjmp(png_jmpbuf(png)))
    return false;
  const Bitmap& bitmap = *state->bitmap;
  png_set_write_fn(png, state, &WriteToVector, &FlushNothing);
  png_set_compression_level(png, PngCodec::kCompressionLevel);
  png_set_IHDR(png, info, static_cast<png_uint_32>(bitmap.width()),
               static_cast<png_uint_32>(bitmap.height()), 8,
               state->discard_transparency ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_set_bgr(png);
  if (state->discard_transparency)
    png_set_filler(png, 0, PNG_FILLER_AFTER);
  const bool unpremultiply =
      !state->discard_transparency && bitmap.alpha_type() == AlphaType::kPremultiplied;
  const size_t row_size = size_t(bitmap.width()) * kBytesPerPixel;
  for (int32_t y = 0; y < bitmap.height(); ++y) {
    if (unpremultiply) {
      std::memcpy(state->row.data(), bitmap.row(y), row_size);
      UnpremultiplyRow(state->row.data(), size_t(bitmap.width()));
      png_write_row(png, state->row.data());
    } else {
      png_write_row(png, bitmap.row(y));
    }
  }
  png_write_end(png, info);
  return true;
}

}  // namespace

// static
bool PngCodec::Decode(std::span<const uint8_t> input, Bitmap* bitmap) {
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &OnPngError, &OnPngWarning);
  if (!png)
    return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  Bitmap decoded;
  DecodeState state{input, 0, &decoded};
  const bool decoded_ok = DecodeRows(png, info, &state);
  png_destroy_read_struct(&png, &info, nullptr);
  if (!decoded_ok)
    return false;
  *bitmap = std::move(decoded);
  return true;
}

// static
bool PngCodec::Encode(const Bitmap& bitmap,
                      bool discard_transparency,
                      std::vector<uint8_t>* output) {
  if (bitmap.IsEmpty())
    return false;
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, &OnPngError, &OnPngWarning);
  if (!png)
    return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  std::vector<uint8_t> encoded;
  EncodeState state{&bitmap, discard_transparency, &encoded,
                    std::vector<uint8_t>(size_t(bitmap.width()) * kBytesPerPixel)};
  const bool encoded_ok = EncodeRows(png, info, &state);
  png_destroy_write_struct(&png, &info);
  if (!encoded_ok)
    return false;
  *output = std::move(encoded);
  return true;
}

}  // namespace gfx
