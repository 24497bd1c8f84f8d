/*
 * Looks a plug-in up by its exact path in the list that the content client fills in.
 */
#include "engine/content/plugin_service.h"

#include <utility>
#include <vector>

#include "engine/content/content_client.h"

namespace content {

bool GetPluginInfoByPath(const base::FilePath& path, ContentPluginInfo* info) {
  ContentClient* client = GetContentClient();
  if (!client || path.empty())
    return false;
  // The list is built anew for each call, so the match can be moved out of it.
  std::vector<ContentPluginInfo> plugins;
  client->AddBuiltinPlugins(&plugins);
  for (ContentPluginInfo& plugin : plugins) {
    if (plugin.path == path) {
      *info = std::move(plugin);
      return true;
    }
  }
  return false;
}

}  // namespace content
