/*
 * Checks that a page has no record until one is asked for, that later calls return the same one,
 * and that another page is unaffected.
 */
#include "src/browser/page_load_params_record.h"

#include <gtest/gtest.h>

#include "engine/content/page_contents.h"

namespace brindlex {
namespace {

TEST(PageLoadParamsRecordTest, OneRecordPerPage) {
  content::PageContents page(nullptr);
  content::PageContents other(nullptr);
  EXPECT_EQ(PageLoadParamsRecord::FromPage(&page), nullptr);

  PageLoadParamsRecord* record = PageLoadParamsRecord::GetOrCreateForPage(&page);
  ASSERT_NE(record, nullptr);
  EXPECT_FALSE(record->url.is_valid());
  EXPECT_EQ(record->referrer_policy, static_cast<int32_t>(content::ReferrerPolicy::kDefault));
  EXPECT_TRUE(record->extra_headers.empty());
  record->url = url::Url("https://example.com/form");
  record->post_data = "a=1";

  // The second call must find the stored record, not replace it: a fresh one would lose post_data.
  EXPECT_EQ(PageLoadParamsRecord::GetOrCreateForPage(&page), record);
  EXPECT_EQ(PageLoadParamsRecord::FromPage(&page)->post_data, "a=1");
  EXPECT_EQ(PageLoadParamsRecord::FromPage(&other), nullptr);
}

}  // namespace
}  // namespace brindlex
