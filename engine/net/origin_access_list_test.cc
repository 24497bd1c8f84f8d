/*
 * Takes one list through setting, replacing, emptying and clearing, and reads it back through the
 * record list after these steps. The steps build on each other's state, so their order matters.
 */
#include "engine/net/origin_access_list.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace net {
namespace {

// Reduces the records to their origins' text in list order, so one comparison checks both which
// origins are kept and how they are sorted.
std::vector<std::string> SourcesOf(const OriginAccessList& list) {
  std::vector<std::string> sources;
  for (const CorsOriginAccessPatterns& patterns : list.CreateCorsOriginAccessPatternsList())
    sources.push_back(patterns.source_origin.Serialize());
  return sources;
}

TEST(OriginAccessListTest, KeepsBothListsPerSourceOriginUntilReplacedOrCleared) {
  // 443 is the default port of https and drops out of the serialised origin, while 8443 stays in
  // it.
  const url::Origin app("https", "app.example", 443);
  const url::Origin tool("https", "tool.example", 8443);
  const CorsOriginPattern any_example{.protocol = "https",
                                      .domain = "example.com",
                                      .domain_match_mode = CorsDomainMatchMode::kAllowSubdomains};
  const CorsOriginPattern one_port{.protocol = "https",
                                   .domain = "internal.example.com",
                                   .port = 8080,
                                   .port_match_mode = CorsPortMatchMode::kAllowOnlySpecifiedPort};
  OriginAccessList list;
  // The origin that sorts last goes in first, so a list in insertion order would fail the check
  // below.
  list.SetForOrigin(tool, {any_example}, {});
  list.SetForOrigin(app, {any_example}, {one_port});
  // Ordered by source origin, whatever the order they came in.
  EXPECT_EQ(SourcesOf(list),
            (std::vector<std::string>{"https://app.example", "https://tool.example:8443"}));
  const std::vector<CorsOriginAccessPatterns> records = list.CreateCorsOriginAccessPatternsList();
  EXPECT_EQ(records[0].allow_patterns, std::vector<CorsOriginPattern>{any_example});
  EXPECT_EQ(records[0].block_patterns, std::vector<CorsOriginPattern>{one_port});

  // Setting again replaces both lists.
  list.SetForOrigin(app, {}, {any_example});
  const std::vector<CorsOriginAccessPatterns> replaced = list.CreateCorsOriginAccessPatternsList();
  EXPECT_TRUE(replaced[0].allow_patterns.empty());
  EXPECT_EQ(replaced[0].block_patterns, std::vector<CorsOriginPattern>{any_example});

  // Two empty lists, or a clear, forget the origin; an opaque origin is never kept.
  list.SetForOrigin(app, {}, {});
  EXPECT_EQ(SourcesOf(list), std::vector<std::string>{"https://tool.example:8443"});
  // The allow list is not empty here, so it is the check for an opaque origin, and not the path
  // for two empty lists, that keeps this one out.
  list.SetForOrigin(url::Origin(), {any_example}, {});
  EXPECT_EQ(SourcesOf(list), std::vector<std::string>{"https://tool.example:8443"});
  list.ClearForOrigin(tool);
  EXPECT_TRUE(list.CreateCorsOriginAccessPatternsList().empty());
}

}  // namespace
}  // namespace net
