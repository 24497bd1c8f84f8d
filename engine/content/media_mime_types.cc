/*
 * Reduces a MIME type to its bare lower-case form and looks that up in a fixed table.
 */
#include "engine/content/media_mime_types.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace content {

namespace {

// The containers the player reads.
constexpr std::string_view kMediaTypes[] = {
    "audio/aac", "audio/flac", "audio/mp4", "audio/mpeg", "audio/ogg",
    "audio/wav", "audio/webm", "video/mp4", "video/ogg",  "video/webm",
};

}  // namespace

bool IsSupportedMediaMimeType(std::string_view mime_type) {
  // Without a ';', find gives npos and substr keeps the whole text.
  const std::string_view essence = mime_type.substr(0, mime_type.find(';'));
  std::string lower;
  for (char c : essence) {
    // "Video/MP4 ; codecs=x" is cut to "Video/MP4 " and becomes "video/mp4"; an empty text matches
    // no entry.
    if (c != ' ' && c != '\t')
      lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  return std::find(std::begin(kMediaTypes), std::end(kMediaTypes), lower) != std::end(kMediaTypes);
}

}  // namespace content
