/*
 * Tests the path lookup with no content client and then with one that builds in a single plug-in.
 */
#include "engine/content/plugin_service.h"

#include <vector>

#include "engine/content/content_client.h"
#include "gtest/gtest.h"

namespace content {
namespace {

class PluginsClient : public ContentClient {
 public:
  void AddBuiltinPlugins(std::vector<ContentPluginInfo>* plugins) override {
    ContentPluginInfo viewer;
    viewer.path = base::FilePath("internal-viewer");
    viewer.name = "Viewer";
    viewer.version = u"1.2";
    plugins->push_back(viewer);
  }
};

TEST(PluginServiceTest, OnlyTheEmbeddersBuiltInPluginsAreKnown) {
  ContentPluginInfo info;
  // No embedder yet: no plug-ins at all.
  EXPECT_FALSE(GetPluginInfoByPath(base::FilePath("internal-viewer"), &info));

  PluginsClient client;
  SetContentClient(&client);
  // The second path shows that the whole path must match, not just its beginning; the empty one is
  // turned away before the client is asked.
  struct Case {
    const char* path;
    const char* name;  // null: none known there
  } cases[] = {{"internal-viewer", "Viewer"}, {"internal-viewer/x", nullptr}, {"", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    info = ContentPluginInfo();
    // A marker that a failed lookup must leave in place; resetting `info` first keeps one case's
    // result out of the next.
    info.name = "untouched";
    ASSERT_EQ(GetPluginInfoByPath(base::FilePath(c.path), &info), c.name != nullptr);
    EXPECT_EQ(info.name, c.name ? c.name : "untouched");
  }
  EXPECT_EQ(info.version, u"");
  ASSERT_TRUE(GetPluginInfoByPath(base::FilePath("internal-viewer"), &info));
  EXPECT_EQ(info.version, u"1.2");
  // `client` is a local, so the global pointer must not outlast this test.
  SetContentClient(nullptr);
}

}  // namespace
}  // namespace content
