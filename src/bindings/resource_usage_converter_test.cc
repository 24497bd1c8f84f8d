#include "src/bindings/resource_usage_converter.h"

#include <gtest/gtest.h>

#include "src/bindings/testing/script_engine_test.h"

namespace brindlex {
namespace {

class ResourceUsageConverterTest : public testing::ScriptEngineTest {};

// Each kind comes from its own entry (the record's order is not the object's), and sizes past 32
// bits keep their value.
TEST_F(ResourceUsageConverterTest, EachKindComesFromItsOwnEntry) {
  v8::HandleScope scope(isolate());
  content::WebCacheResourceTypeStats stats;
  stats.images = {1, 10, 5};
  stats.css_style_sheets = {2, 20, 6};
  stats.scripts = {3, 30, 7};
  stats.xsl_style_sheets = {4, 40, 8};
  stats.fonts = {5, 5ull << 32, 9};
  stats.other = {6, 60, 0};
  SetGlobal("usage", ResourceUsageToScript(isolate(), stats));
  EXPECT_EQ(RunScriptToString("JSON.stringify(usage)"),
            R"({"images":{"count":1,"size":10,"liveSize":5},)"
            R"("scripts":{"count":3,"size":30,"liveSize":7},)"
            R"("cssStyleSheets":{"count":2,"size":20,"liveSize":6},)"
            R"("xslStyleSheets":{"count":4,"size":40,"liveSize":8},)"
            R"("fonts":{"count":5,"size":21474836480,"liveSize":9},)"
            R"("other":{"count":6,"size":60,"liveSize":0}})");
}

}  // namespace
}  // namespace brindlex
