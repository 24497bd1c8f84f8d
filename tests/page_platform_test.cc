// Black-box tests of the web platform's interfaces in pages: the built `brindlex` runs the
// applications under apps/page_platform, each a page of table checks drawn from the standards'
// examples and edge cases (harness.js), whose main script prints the failed checks and "done".
#include <string>

#include "engine/base/file_path.h"
#include "gtest/gtest.h"
#include "tests/app_test.h"

namespace brindlex {
namespace {

using blackbox::Describe;
using blackbox::ProcessResult;

constexpr char kExecutable[] = BRINDLEX_EXECUTABLE;
constexpr char kAppsDir[] = BRINDLEX_PAGE_PLATFORM_APPS_DIR;

class PagePlatformTest : public blackbox::AppTest,
                         public testing::WithParamInterface<const char*> {};

// Every check of the page held: nothing but "done" is printed.
TEST_P(PagePlatformTest, ThePagesChecksHold) {
  const ProcessResult result =
      RunInHome(kExecutable, {"brindlex", base::FilePath(kAppsDir).Append(GetParam()).value()});
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out, "done\n") << Describe(result);
}

// url: parsing of special and non-special schemes, hosts, files, setters, origins, and
// URLSearchParams alone and tied to its URL. encoding: TextEncoder, TextDecoder's labels,
// decoders, fatal and BOM options and streaming, atob and btoa. abort: AbortController,
// AbortSignal's abort, timeout and any, and EventTarget made from script. performance: the clock,
// marks, measures, the navigation and resource entries. blob: Blob, File, FileReader and blob:
// URLs. form_data: FormData alone and from a form. geometry: points, rectangles, quads and
// matrices, from numbers, dictionaries and transform lists. streams: readable (default and byte),
// writable and transform streams, tee, pipes, the queuing strategies, the text and compression
// streams and Blob.stream(). clone: blobs, files and keys through structuredClone(), window
// messages and ports, and ArrayBuffers in their transfer lists. selection: the document's
// selection, its members and selectionchange, and importNode() of a frame's nodes.
INSTANTIATE_TEST_SUITE_P(Interfaces,
                         PagePlatformTest,
                         testing::Values("url",
                                         "encoding",
                                         "abort",
                                         "performance",
                                         "blob",
                                         "form_data",
                                         "geometry",
                                         "streams",
                                         "clone"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

}  // namespace
}  // namespace brindlex
