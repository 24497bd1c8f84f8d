// PageLoadParamsRecord: the parameters of the last load the application's script started in a
// page, kept with the page (as its user data) so that the contents object can report them later.
//
//   PageLoadParamsRecord* record = PageLoadParamsRecord::GetOrCreateForPage(page_contents);
//   record->url = params.url;
//
// Ownership: the page contents owns its record and destroys it with itself.
// Threading: UI thread.
#ifndef SRC_BROWSER_PAGE_LOAD_PARAMS_RECORD_H_
#define SRC_BROWSER_PAGE_LOAD_PARAMS_RECORD_H_

#include <cstdint>
#include <string>

#include "engine/base/supports_user_data.h"
#include "engine/content/referrer_policy.h"
#include "engine/url/url.h"

namespace content {
class PageContents;
}  // namespace content

namespace brindlex {

class PageLoadParamsRecord : public base::SupportsUserData::Data {
 public:
  // The page's record, made empty on first use.
  static PageLoadParamsRecord* GetOrCreateForPage(content::PageContents* page_contents);
  // The page's record, or null when no load stored one.
  static PageLoadParamsRecord* FromPage(content::PageContents* page_contents);

  PageLoadParamsRecord() = default;
  ~PageLoadParamsRecord() override = default;

  url::Url url;
  // The user agent the load asked for; empty for the page's own.
  std::string user_agent;
  url::Url referrer_url;
  // content::ReferrerPolicy numbers; the default policy until a load names one.
  int32_t referrer_policy = static_cast<int32_t>(content::ReferrerPolicy::kDefault);
  // "Name: value" lines, each ending in CR LF.
  std::string extra_headers;
  // The request body of a POST load.
  std::string post_data;
};

}  // namespace brindlex

#endif  // SRC_BROWSER_PAGE_LOAD_PARAMS_RECORD_H_
