/*
 * Fills a set of representations by trying decoders on bytes that come from a caller or a file.
 * The loaders that take bytes build a complete bitmap first and add it to the set last, which is
 * why a failed PNG attempt can be followed by a JPEG attempt on the same set. File loading reads
 * the whole content and then goes through those same decoders, and loading all scales repeats it
 * for each candidate name.
 */
#include "src/api/image_loading.h"

#include <limits>
#include <string>
#include <utility>

#include "engine/base/pattern.h"
#include "engine/base/string_util.h"
#include "engine/ui/bitmap.h"
#include "engine/ui/jpeg_codec.h"
#include "engine/ui/png_codec.h"
#include "src/archive/archive_path.h"

namespace brindlex {

namespace {

// The last component without its final extension: what carries a scale suffix.
std::string NameWithoutExtension(const base::FilePath& path) {
  // Folder names are dropped first, so "/icons@2x/tray.png" gives "tray" and carries no scale.
  return path.BaseName().RemoveFinalExtension().value();
}

void AddRepresentation(gfx::ScaledBitmapSet* set, gfx::Bitmap bitmap, double scale) {
  set->AddRepresentation(gfx::ImageRepresentation(std::move(bitmap), static_cast<float>(scale)));
}

}  // namespace

float ScaleFactorFromFileName(const base::FilePath& path) {
  const std::string name = NameWithoutExtension(path);
  for (const ScaleSuffix& entry : kScaleSuffixTable) {
    if (base::EndsWith(name, entry.suffix, base::CompareCase::INSENSITIVE_ASCII))
      return entry.scale;
  }
  return 1.0f;
}

bool AddImageRepFromPng(gfx::ScaledBitmapSet* set, std::span<const uint8_t> bytes, double scale) {
  gfx::Bitmap bitmap;
  if (!gfx::PngCodec::Decode(bytes, &bitmap))
    return false;
  AddRepresentation(set, std::move(bitmap), scale);
  return true;
}

bool AddImageRepFromJpeg(gfx::ScaledBitmapSet* set, std::span<const uint8_t> bytes, double scale) {
  gfx::Bitmap bitmap;
  if (!gfx::JpegCodec::Decode(bytes, &bitmap))
    return false;
  // JPEG carries no alpha, so the bitmap can be declared opaque.
  bitmap.SetAlphaType(gfx::AlphaType::kOpaque);
  AddRepresentation(set, std::move(bitmap), scale);
  return true;
}

bool AddImageRepFromBuffer(gfx::ScaledBitmapSet* set,
                           std::span<const uint8_t> bytes,
                           int32_t width,
                           int32_t height,
                           double scale) {
  // Decoding comes before the size is looked at, so encoded bytes are not taken for raw pixels
  // even when a width and height are given.
  if (AddImageRepFromPng(set, bytes, scale) || AddImageRepFromJpeg(set, bytes, scale))
    return true;
  if (width == 0 || height == 0)
    return false;
  const gfx::ImageInfo info{width, height, gfx::AlphaType::kPremultiplied};
  const size_t row_bytes = info.MinRowBytes();
  const size_t needed = info.ComputeByteSize(row_bytes);
  // The largest size_t is how the library reports a refused size. For 2 × 2 pixels the need is 16
  // bytes: 15 are refused, 17 pass and the last one is cut off below.
  if (needed == std::numeric_limits<size_t>::max() || bytes.size() < needed)
    return false;
  gfx::Bitmap bitmap;
  // A size the library accepts may still find no memory: nothing is added then.
  if (!bitmap.AllocatePixels(info) ||
      !bitmap.WritePixels(info, bytes.first(needed), bitmap.row_bytes(), 0, 0)) {
    return false;
  }
  AddRepresentation(set, std::move(bitmap), scale);
  return true;
}

bool AddImageRepFromFile(gfx::ScaledBitmapSet* set, const base::FilePath& path, double scale) {
  std::string contents;
  bool too_large = false;
  if (!ReadBoundedFileMaybeInArchive(path, kMaxImageFileSize, &contents, &too_large))
    return false;
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(contents.data()),
                                       contents.size());
  return AddImageRepFromPng(set, bytes, scale) || AddImageRepFromJpeg(set, bytes, scale);
}

bool ImageLoadAllScales(gfx::ScaledBitmapSet* set, const base::FilePath& path) {
  // The pattern is wider than the table: "tray@7x" matches it, so it is loaded alone, but at scale
  // 1 because no entry names it.
  if (base::MatchPattern(base::ToLowerASCII(NameWithoutExtension(path)), kScaleNamePattern))
    return AddImageRepFromFile(set, path, ScaleFactorFromFileName(path));
  // A missing plain file does not stop the search. The |= below evaluates its right side even when
  // added is already true, so later siblings are still loaded.
  bool added = AddImageRepFromFile(set, path, 1.0);
  for (const ScaleSuffix& entry : kScaleSuffixTable) {
    const base::FilePath sibling = path.InsertBeforeExtension(entry.suffix);
    if (!sibling.empty())
      added |= AddImageRepFromFile(set, sibling, entry.scale);
  }
  return added;
}

}  // namespace brindlex
