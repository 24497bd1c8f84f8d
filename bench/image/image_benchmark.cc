// Image benchmark: decoding and encoding a 1920 × 1080 picture as PNG and JPEG through the
// toolkit's codecs, and resizing it to half its size, each against calling libpng,
// libjpeg-turbo or pixman directly on the same bytes in the same run.
//
//   out/<dir>/bench/image/image_benchmark [--benchmark_filter=...]
//
// The direct calls produce the same pixel layout as the codecs (32-bit BGRA rows) with the same
// settings (zlib level 6, JPEG quality 90, the same resampling filter), so the ratios printed
// after the table are the cost of the codecs' own checks and conversions. Target: within 1.1x
// for decoding and encoding.
#include <pixman.h>
#include <png.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "bench/common/ratio_reporter.h"
#include "benchmark/benchmark.h"
#include "engine/base/logging.h"
#include "engine/ui/bitmap.h"
#include "engine/ui/bitmap_resizer.h"
#include "engine/ui/jpeg_codec.h"
#include "engine/ui/png_codec.h"

namespace {

// Both sides are even, so the half-size target is exactly 960 × 540 and a scale of 2.0 fits it.
constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
// Shared by the fixture, the codec benchmark and the direct encoder; a different value in one of
// them would make the JPEG ratios compare unequal work.
constexpr int kJpegQuality = 90;

// A picture with smooth areas and detail, as photographs and screenshots have: gradients with a
// fixed pseudo-random grain, opaque.
gfx::Bitmap MakePicture() {
  gfx::Bitmap bitmap;
  CHECK(bitmap.AllocatePixels(gfx::ImageInfo{kWidth, kHeight, gfx::AlphaType::kOpaque}));
  uint32_t state = 7;
  for (int32_t y = 0; y < kHeight; ++y) {
    uint8_t* row = bitmap.row(y);
    for (int32_t x = 0; x < kWidth; ++x) {
      state = state * 1664525u + 1013904223u;
      // The low bits of a generator like this repeat with short periods, so the grain comes from
      // bits 24 to 27 and lies between 0 and 15. The first state is 1025555898, whose top byte is
      // 0x3D, which gives a grain of 13.
      const uint8_t grain = static_cast<uint8_t>((state >> 24) & 0x0F);
      // Bytes lie in memory as blue, green, red, alpha. Multiplying before dividing keeps the
      // integer division from giving 0: at x = 960 the gradient is 960 * 255 / 1920 = 127, and the
      // grain adds to that.
      row[x * 4 + 0] = static_cast<uint8_t>(x * 255 / kWidth + grain);
      row[x * 4 + 1] = static_cast<uint8_t>(y * 255 / kHeight + grain);
      row[x * 4 + 2] = static_cast<uint8_t>(((x ^ y) & 0x7F) + grain);
      // Has to agree with the kOpaque that the bitmap was allocated with.
      row[x * 4 + 3] = 0xFF;
    }
  }
  return bitmap;
}

// The source picture and its PNG and JPEG forms. The codec and the direct decoder of a pair read
// the same bytes from here, which is what makes their times comparable. The first Get() builds the
// object and later calls return the same one, kept until the process ends.
struct Fixture {
  static const Fixture& Get() {
    static const Fixture* const fixture = new Fixture();
    return *fixture;
  }
  // Initialised before the constructor body runs, since the body encodes it into the two vectors
  // below.
  gfx::Bitmap picture = MakePicture();
  std::vector<uint8_t> png;
  std::vector<uint8_t> jpeg;

 private:
  Fixture() {
    CHECK(gfx::PngCodec::Encode(picture, false, &png));
    CHECK(gfx::JpegCodec::Encode(picture, kJpegQuality, &jpeg));
  }
};

// --- libpng directly --------------------------------------------------------------------------

struct PngReadState {
  // Borrowed, so the vector must outlive the reads made through this state.
  const std::vector<uint8_t>* input;
  size_t offset;
};

// libpng's read callback: it copies the next `length` bytes and moves the offset on, so each
// request continues where the last one ended. After the 8-byte PNG signature the offset is 8.
void ReadPng(png_structp png, png_bytep data, size_t length) {
  auto* state = static_cast<PngReadState*>(png_get_io_ptr(png));
  std::memcpy(data, state->input->data() + state->offset, length);
  state->offset += length;
}

// Reads the header first for the dimensions, then decodes row by row straight into `pixels`, with
// no row buffer of its own in between. The layout is four bytes per pixel without padding, so the
// fixture's picture takes 1920 * 1080 * 4 = 8,294,400 bytes.
void DecodePngDirectly(const std::vector<uint8_t>& input, std::vector<uint8_t>* pixels) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  PngReadState state{&input, 0};
  png_set_read_fn(png, &state, &ReadPng);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  // Has to precede png_read_update_info, which settles the row format from the transformations
  // requested so far.
  png_set_bgr(png);
  png_read_update_info(png, info);
  pixels->resize(size_t(width) * height * 4);
  for (png_uint_32 y = 0; y < height; ++y)
    png_read_row(png, pixels->data() + size_t(y) * width * 4, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
}

// libpng's write callback. It appends, so the vector must start empty to end up holding just one
// file; BM_EncodePngDirectly passes a new one each time.
void WritePng(png_structp png, png_bytep data, size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void EncodePngDirectly(const gfx::Bitmap& bitmap, std::vector<uint8_t>* out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, out, &WritePng, nullptr);
  // Taken from the codec's constant rather than repeated as a number, so that a change of level
  // there reaches this side too.
  png_set_compression_level(png, gfx::PngCodec::kCompressionLevel);
  png_set_IHDR(png, info, bitmap.width(), bitmap.height(), 8, PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // PNG stores red first while the bitmap's rows have blue first; without this the two channels
  // would be swapped in the file.
  png_set_bgr(png);
  for (int32_t y = 0; y < bitmap.height(); ++y)
    png_write_row(png, bitmap.row(y));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
}

// --- libjpeg-turbo directly -------------------------------------------------------------------

void DecodeJpegDirectly(const std::vector<uint8_t>& input, std::vector<uint8_t>* pixels) {
  jpeg_decompress_struct info;
  jpeg_error_mgr errors;
  // Set before jpeg_create_decompress, because the library already reports errors through it while
  // creating the object.
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, input.data(), input.size());
  jpeg_read_header(&info, TRUE);
  // jpeg_read_header fills in a default output format, so this choice must come after it, and
  // before jpeg_start_decompress, which fixes the conversion and the output size used below.
  info.out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(&info);
  pixels->resize(size_t(info.output_width) * info.output_height * 4);
  // jpeg_read_scanlines advances output_scanline itself, so the loop needs no counter and the row
  // pointer is worked out anew from it each time.
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = pixels->data() + size_t(info.output_scanline) * info.output_width * 4;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
}

// Mirrors the decoder: describe the input, set the parameters, then feed one row at a time. The
// compressed bytes go to a buffer that the library allocates and are copied to `out` at the end.
void EncodeJpegDirectly(const gfx::Bitmap& bitmap, std::vector<uint8_t>* out) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  // A null buffer and a size of 0 make jpeg_mem_dest allocate, and enlarge as needed; the caller
  // then owns the result.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = bitmap.width();
  info.image_height = bitmap.height();
  info.input_components = 4;
  // Four bytes per pixel, matching input_components, with the fourth ignored, as JPEG has no
  // alpha.
  info.in_color_space = JCS_EXT_BGRX;
  // Reads in_color_space, so that must be set already. It also resets the quality, which is why
  // jpeg_set_quality follows.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, kJpegQuality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = bitmap.row(static_cast<int32_t>(info.next_scanline));
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // Valid only after jpeg_finish_compress, which flushes the last bytes and stores the final
  // pointer and size. Destroying the compressor does not release this buffer, hence the free
  // below.
  out->assign(buffer, buffer + size);
  std::free(buffer);
}

// --- pixman directly --------------------------------------------------------------------------

void ResizeHalfDirectly(const gfx::Bitmap& source, std::vector<uint32_t>* target) {
  const int width = source.width() / 2;
  const int height = source.height() / 2;
  target->resize(size_t(width) * height);
  // Wraps the bitmap's memory without copying it. The stride comes from the bitmap, while the
  // target's rows are tightly packed at width * 4 bytes.
  pixman_image_t* from = pixman_image_create_bits_no_clear(
      PIXMAN_a8r8g8b8, source.width(), source.height(),
      reinterpret_cast<uint32_t*>(source.pixels()), static_cast<int>(source.row_bytes()));
  pixman_image_t* to =
      pixman_image_create_bits_no_clear(PIXMAN_a8r8g8b8, width, height, target->data(), width * 4);
  pixman_transform_t transform;
  // The transform maps target coordinates to source coordinates, so halving takes a scale of 2.0,
  // not 0.5: target column 100 samples around source column 200.
  pixman_transform_init_scale(&transform, pixman_double_to_fixed(2.0), pixman_double_to_fixed(2.0));
  pixman_image_set_transform(from, &transform);
  // The filter reaches past the picture at its borders; repeating the edge pixels there keeps
  // transparent black from blending in.
  pixman_image_set_repeat(from, PIXMAN_REPEAT_PAD);
  int count = 0;
  // The scale given here must match the transform, since it sets how many source pixels each
  // target pixel averages. The closing 4, 4 are subsample bits, giving 16 filter positions per
  // axis. `count` receives the number of values returned.
  pixman_fixed_t* parameters = pixman_filter_create_separable_convolution(
      &count, pixman_double_to_fixed(2.0), pixman_double_to_fixed(2.0), PIXMAN_KERNEL_IMPULSE,
      PIXMAN_KERNEL_IMPULSE, PIXMAN_KERNEL_LINEAR, PIXMAN_KERNEL_LINEAR, 4, 4);
  pixman_image_set_filter(from, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, parameters, count);
  // pixman_image_set_filter keeps its own copy, so the array can go before the composite runs.
  std::free(parameters);
  // PIXMAN_OP_SRC overwrites the whole target, so it did not need clearing first.
  pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, 0, 0, 0, 0, 0, width, height);
  // Releases the image objects only; the pixels still belong to the bitmap and the vector.
  pixman_image_unref(from);
  pixman_image_unref(to);
}

// --- the benchmarks ---------------------------------------------------------------------------

void BM_DecodePng(benchmark::State& state) {
  for (auto _ : state) {
    // New in each iteration, so allocating the pixels is part of the measured time, as it is in
    // the direct version.
    gfx::Bitmap bitmap;
    CHECK(gfx::PngCodec::Decode(Fixture::Get().png, &bitmap));
    benchmark::DoNotOptimize(bitmap.pixels());
  }
}
BENCHMARK(BM_DecodePng)->Unit(benchmark::kMillisecond);

void BM_DecodePngDirectly(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<uint8_t> pixels;
    DecodePngDirectly(Fixture::Get().png, &pixels);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_DecodePngDirectly)->Unit(benchmark::kMillisecond);

void BM_EncodePng(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<uint8_t> png;
    // Same arguments as in the fixture, so the PNG timed here is produced like the one the
    // decoders read.
    CHECK(gfx::PngCodec::Encode(Fixture::Get().picture, false, &png));
    benchmark::DoNotOptimize(png.data());
  }
}
BENCHMARK(BM_EncodePng)->Unit(benchmark::kMillisecond);

void BM_EncodePngDirectly(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<uint8_t> png;
    EncodePngDirectly(Fixture::Get().picture, &png);
    benchmark::DoNotOptimize(png.data());
  }
}
BENCHMARK(BM_EncodePngDirectly)->Unit(benchmark::kMillisecond);

void BM_DecodeJpeg(benchmark::State& state) {
  for (auto _ : state) {
    gfx::Bitmap bitmap;
    CHECK(gfx::JpegCodec::Decode(Fixture::Get().jpeg, &bitmap));
    benchmark::DoNotOptimize(bitmap.pixels());
  }
}
BENCHMARK(BM_DecodeJpeg)->Unit(benchmark::kMillisecond);

void BM_DecodeJpegDirectly(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<uint8_t> pixels;
    DecodeJpegDirectly(Fixture::Get().jpeg, &pixels);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_DecodeJpegDirectly)->Unit(benchmark::kMillisecond);

void BM_EncodeJpeg(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<uint8_t> jpeg;
    CHECK(gfx::JpegCodec::Encode(Fixture::Get().picture, kJpegQuality, &jpeg));
    benchmark::DoNotOptimize(jpeg.data());
  }
}
BENCHMARK(BM_EncodeJpeg)->Unit(benchmark::kMillisecond);

void BM_EncodeJpegDirectly(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<uint8_t> jpeg;
    EncodeJpegDirectly(Fixture::Get().picture, &jpeg);
    benchmark::DoNotOptimize(jpeg.data());
  }
}
BENCHMARK(BM_EncodeJpegDirectly)->Unit(benchmark::kMillisecond);

void BM_ResizeHalf(benchmark::State& state) {
  for (auto _ : state) {
    // Returns a new bitmap each time; the direct version likewise fills a new vector, so both
    // times include the target's allocation.
    const gfx::Bitmap half = gfx::ResizeBitmap(Fixture::Get().picture, gfx::ResizeMethod::kBetter,
                                               kWidth / 2, kHeight / 2);
    benchmark::DoNotOptimize(half.pixels());
  }
}
BENCHMARK(BM_ResizeHalf)->Unit(benchmark::kMillisecond);

void BM_ResizeHalfDirectly(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<uint32_t> half;
    ResizeHalfDirectly(Fixture::Get().picture, &half);
    benchmark::DoNotOptimize(half.data());
  }
}
BENCHMARK(BM_ResizeHalfDirectly)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  // Made before any benchmark runs, so that no benchmark's first iteration pays for it.
  Fixture::Get();
  // The names must equal the benchmark functions' names: a ratio with a name that has no recorded
  // time is left out, as happens when --benchmark_filter selects only one of a pair. With 1.1, a
  // codec taking 10.5 ms against 10 ms (1.05) meets the target. The resize has no target, so only
  // its ratio is printed.
  brindlex::bench::RatioReporter reporter(
      "ratio to the libraries called directly in the same run",
      {{"PNG decode", "BM_DecodePng", "BM_DecodePngDirectly", 1.1},
       {"PNG encode", "BM_EncodePng", "BM_EncodePngDirectly", 1.1},
       {"JPEG decode", "BM_DecodeJpeg", "BM_DecodeJpegDirectly", 1.1},
       {"JPEG encode", "BM_EncodeJpeg", "BM_EncodeJpegDirectly", 1.1},
       {"resize to half size", "BM_ResizeHalf", "BM_ResizeHalfDirectly"}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
