#include "engine/ui/jpeg_codec.h"

// jpeglib.h needs size_t and FILE declared first.
#include <cstddef>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <limits>
#include <utility>

namespace gfx {

namespace {

// The library reports errors through this; the functions that call setjmp keep their state in
// the structs below rather than in locals, so that the longjmp back leaves nothing half-made.
struct ErrorManager {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] void OnJpegError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// Warnings are dropped, except the one for data that ends early: the library would go on with
// made-up grey rows, and a truncated file is an error here.
void OnJpegMessage(j_common_ptr info, int level) {
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void InstallErrorManager(ErrorManager* errors) {
  jpeg_std_error(&errors->manager);
  errors->manager.error_exit = &OnJpegError;
  errors->manager.emit_message = &OnJpegMessage;
}

struct DecodeState {
  jpeg_decompress_struct info;
  ErrorManager errors;
  std::span<const uint8_t> input;
  Bitmap* bitmap = nullptr;
};

struct EncodeState {
  jpeg_compress_struct info;
  ErrorManager errors;
  const Bitmap* bitmap = nullptr;
  int quality = 0;
  unsigned char* output = nullptr;
  unsigned long output_size = 0;
};

// Inverted (Adobe) CMYK to BGRA, in place: four bytes in, four out.
void CmykRowToBgra(uint8_t* pixels, size_t count) {
  for (size_t i = 0; i < count; ++i, pixels += kBytesPerPixel) {
    const uint32_t k = pixels[3];
    const uint8_t red = static_cast<uint8_t>(pixels[0] * k / 255);
    const uint8_t green = static_cast<uint8_t>(pixels[1] * k / 255);
    const uint8_t blue = static_cast<uint8_t>(pixels[2] * k / 255);
    pixels[0] = blue;
    pixels[1] = green;
    pixels[2] = red;
    pixels[3] = 0xFF;
  }
}

bool DecodeRows(DecodeState* state) {
  jpeg_decompress_struct* info = &state->info;
  if (setjmp(state->errors.jump))
    return false;
  jpeg_mem_src(info, state->input.data(), static_cast<unsigned long>(state->input.size()));
  if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK)
    return false;
  const bool cmyk = info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK;
  info->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  if (info->image_width > uint32_t{std::numeric_limits<int32_t>::max()} ||
      info->image_height > uint32_t{std::numeric_limits<int32_t>::max()}) {
    return false;
  }
  const ImageInfo image_info{static_cast<int32_t>(info->image_width),
                             static_cast<int32_t>(info->image_height), AlphaType::kOpaque};
  // Refuses sizes the library does not make before any memory is asked for.
  if (!state->bitmap->AllocatePixels(image_info))
    return false;
  jpeg_start_decompress(info);
  if (info->output_width != info->image_width || info->output_height != info->image_height ||
      info->output_components != 4) {
    return false;
  }
  while (info->output_scanline < info->output_height) {
    JSAMPROW row = state->bitmap->row(static_cast<int32_t>(info->output_scanline));
    if (jpeg_read_scanlines(info, &row, 1) != 1)
      return false;
    if (cmyk)
      CmykRowToBgra(row, info->output_width);
  }
  jpeg_finish_decompress(info);
  return true;
}

bool EncodeRows(EncodeState* state) {
  jpeg_compress_struct* info = &state->info;
  if (setjmp(state->errors.jump))
    return false;
  const Bitmap& bitmap = *state->bitmap;
  jpeg_mem_dest(info, &state->output, &state->output_size);
  info->image_width = static_cast<JDIMENSION>(bitmap.width());
  info->image_height = static_cast<JDIMENSION>(bitmap.height());
  info->input_components = 4;
  info->in_color_space = JCS_EXT_BGRX;
  jpeg_set_defaults(info);
  jpeg_set_quality(info, state->quality, TRUE);
  jpeg_start_compress(info, TRUE);
  while (info->next_scanline < info->image_height) {
    JSAMPROW row = bitmap.row(static_cast<int32_t>(info->next_scanline));
    jpeg_write_scanlines(info, &row, 1);
  }
  jpeg_finish_compress(info);
  return true;
}

}  // namespace

// static
bool JpegCodec::Decode(std::span<const uint8_t> input, Bitmap* bitmap) {
  if (input.empty())
    return false;
  Bitmap decoded;
  DecodeState state{};
  state.input = input;
  state.bitmap = &decoded;
  state.info.err = &state.errors.manager;
  InstallErrorManager(&state.errors);
  jpeg_create_decompress(&state.info);
  const bool decoded_ok = DecodeRows(&state);
  jpeg_destroy_decompress(&state.info);
  if (!decoded_ok)
    return false;
  *bitmap = std::move(decoded);
  return true;
}

// static
bool JpegCodec::Encode(const Bitmap& bitmap, int quality, std::vector<uint8_t>* output) {
  if (bitmap.IsEmpty())
    return false;
  EncodeState state{};
  state.bitmap = &bitmap;
  state.quality = std::clamp(quality, 1, 100);
  state.info.err = &state.errors.manager;
  InstallErrorManager(&state.errors);
  jpeg_create_compress(&state.info);
  const bool encoded_ok = EncodeRows(&state);
  jpeg_destroy_compress(&state.info);
  if (encoded_ok)
    output->assign(state.output, state.output + state.output_size);
  // The library's destination allocates with malloc and leaves the block to the caller.
  std::free(state.output);
  return encoded_ok;
}

}  // namespace gfx
