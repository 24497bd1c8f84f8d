#include "engine/net/mime_util.h"

#include "engine/base/string_util.h"

namespace net {

namespace {

struct MimeExtensions {
  std::string_view mime_type;
  std::vector<std::string_view> extensions;
};

const std::vector<MimeExtensions>& MimeTable() {
  static const auto* table = new std::vector<MimeExtensions>{
      {"application/json", {"json"}},
      {"application/pdf", {"pdf"}},
      {"application/zip", {"zip"}},
      {"audio/mpeg", {"mp3"}},
      {"audio/ogg", {"oga", "ogg", "opus"}},
      {"audio/wav", {"wav"}},
      {"audio/webm", {"weba"}},
      {"image/bmp", {"bmp"}},
      {"image/gif", {"gif"}},
      {"image/jpeg", {"jpg", "jpeg", "jpe", "jfif"}},
      {"image/png", {"png"}},
      {"image/svg+xml", {"svg", "svgz"}},
      {"image/webp", {"webp"}},
      {"text/css", {"css"}},
      {"text/csv", {"csv"}},
      {"text/html", {"html", "htm"}},
      {"text/javascript", {"js", "mjs"}},
      {"text/plain", {"txt", "text"}},
      {"video/mp4", {"mp4", "m4v"}},
      {"video/ogg", {"ogv"}},
      {"video/webm", {"webm"}},
  };
  return *table;
}

std::string Normalise(std::string_view mime_type) {
  return base::ToLowerASCII(base::TrimWhitespaceASCII(mime_type.substr(0, mime_type.find(';'))));
}

}  // namespace

std::vector<std::string> GetExtensionsForMimeType(std::string_view mime_type) {
  const std::string type = Normalise(mime_type);
  const bool whole_kind = type.ends_with("/*");
  const std::string_view kind = std::string_view(type).substr(0, type.find('/') + 1);
  std::vector<std::string> extensions;
  for (const MimeExtensions& entry : MimeTable()) {
    if (whole_kind ? entry.mime_type.starts_with(kind) : entry.mime_type == type) {
      for (std::string_view extension : entry.extensions)
        extensions.emplace_back(extension);
    }
  }
  return extensions;
}

std::string_view GetPreferredExtensionForMimeType(std::string_view mime_type) {
  const std::string type = Normalise(mime_type);
  for (const MimeExtensions& entry : MimeTable()) {
    if (entry.mime_type == type)
      return entry.extensions.front();
  }
  return "";
}

}  // namespace net
