// The plug-ins that the engine knows: those the embedder builds in (ContentClient's
// AddBuiltinPlugins). The engine loads no plug-in libraries of its own.
//
//   ContentPluginInfo info;
//   if (GetPluginInfoByPath(crashed_path, &info)) ... info.name, info.version
//
// Threading: UI thread.
#ifndef ENGINE_CONTENT_PLUGIN_SERVICE_H_
#define ENGINE_CONTENT_PLUGIN_SERVICE_H_

#include "engine/base/file_path.h"
#include "engine/content/content_plugin_info.h"

namespace content {

// The plug-in at `path` into `info`; false (and `info` untouched) when the engine knows none
// there.
bool GetPluginInfoByPath(const base::FilePath& path, ContentPluginInfo* info);

}  // namespace content

#endif  // ENGINE_CONTENT_PLUGIN_SERVICE_H_
