// ContentPluginInfo: the description of a plug-in that the embedder builds in, as the engine
// lists it to pages (navigator.plugins) and consults when a document of one of its types loads.
//
// Threading: a value; built on the thread that asks the embedder.
#ifndef ENGINE_CONTENT_CONTENT_PLUGIN_INFO_H_
#define ENGINE_CONTENT_CONTENT_PLUGIN_INFO_H_

#include <string>
#include <vector>

#include "engine/base/file_path.h"

namespace content {

// The engine's names of the portable document type.
inline constexpr char kPdfMimeType[] = "application/pdf";
inline constexpr char kPdfFileExtension[] = "pdf";

// One document type that a plug-in handles.
struct PluginMimeType {
  std::string mime_type;
  // File extensions without their dot.
  std::vector<std::string> file_extensions;
  std::u16string description;
};

struct ContentPluginInfo {
  // Built into the executable rather than loaded from a library.
  bool is_internal = false;
  // Runs in a process of its own rather than in the page's.
  bool is_out_of_process = false;
  // Where the plug-in lives; for an internal one, the name under which the engine knows it.
  base::FilePath path;
  std::string name;
  // Dotted numbers ("1.0"); empty when the plug-in tells none.
  std::u16string version;
  std::u16string description;
  std::vector<PluginMimeType> mime_types;
};

}  // namespace content

#endif  // ENGINE_CONTENT_CONTENT_PLUGIN_INFO_H_
