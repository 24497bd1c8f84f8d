/*
 * Checks which level wins when several are set, what the subscribers hear, and what key a URL's
 * level is kept under. The maps are built directly, so no page or partition takes part.
 */
#include "engine/content/host_zoom_map.h"

#include <string>
#include <vector>

#include "engine/base/callback.h"
#include "engine/url/url.h"
#include "gtest/gtest.h"

namespace content {
namespace {

TEST(HostZoomMapTest, ASchemeAndHostLevelBeatsTheHostsWhichBeatsTheDefault) {
  HostZoomMap map;
  std::vector<std::string> changes;
  // Each change is logged as "mode scheme|host level"; the scheme part is empty for a host level.
  base::CallbackListSubscription subscription = map.AddZoomLevelChangedCallback(base::BindRepeating(
      [](std::vector<std::string>* log, const HostZoomMap::ZoomLevelChange& change) {
        log->push_back(std::to_string(static_cast<int>(change.mode)) + " " + change.scheme + "|" +
                       change.host + " " + std::to_string(change.zoom_level));
      },
      &changes));
  map.SetDefaultZoomLevel(0.5);
  map.SetZoomLevelForHost("a.test", 1);
  map.SetZoomLevelForHostAndScheme("https", "a.test", 2);
  EXPECT_EQ(map.GetZoomLevelForHostAndScheme("https", "a.test"), 2);
  EXPECT_EQ(map.GetZoomLevelForHostAndScheme("http", "a.test"), 1);
  EXPECT_EQ(map.GetZoomLevelForHostAndScheme("http", "b.test"), 0.5);
  EXPECT_TRUE(map.HasZoomLevel("http", "a.test"));
  EXPECT_FALSE(map.HasZoomLevel("http", "b.test"));

  // Set back to the default, a host follows the default from then on.
  map.SetZoomLevelForHost("a.test", 0.5005);
  // 0.5005 differs slightly from the default of 0.5 and still leaves the host without a level, so
  // the comparison has a tolerance.
  EXPECT_FALSE(map.HasZoomLevel("http", "a.test"));
  map.SetDefaultZoomLevel(-1);
  EXPECT_EQ(map.GetZoomLevelForHostAndScheme("http", "a.test"), -1);
  // Three entries for five setter calls: neither default change is announced, and the third
  // carries 0.5005 as passed, not the default.
  EXPECT_EQ(changes, (std::vector<std::string>{"0 |a.test 1.000000", "1 https|a.test 2.000000",
                                               "0 |a.test 0.500500"}));
}

TEST(HostZoomMapTest, AUrlWithoutAHostIsKeptUnderItsWholeText) {
  // The port is no part of the key, so all ports of a host share a level.
  EXPECT_EQ(HostZoomMap::GetHostForUrl(url::Url("http://a.test:8080/x?y")), "a.test");
  EXPECT_EQ(HostZoomMap::GetHostForUrl(url::Url("file:///tmp/a.html")), "file:///tmp/a.html");
}

}  // namespace
}  // namespace content
