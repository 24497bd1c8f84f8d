/*
 * Attaches one load record to a page as user data and finds it again, under a key whose address is
 * private to this translation unit.
 */
#include "src/browser/page_load_params_record.h"

#include <memory>

#include "engine/content/page_contents.h"

namespace brindlex {

namespace {

// The record's user-data key: its address.
const char kPageLoadParamsKey = 0;

}  // namespace

// static
PageLoadParamsRecord* PageLoadParamsRecord::GetOrCreateForPage(
    content::PageContents* page_contents) {
  if (PageLoadParamsRecord* record = FromPage(page_contents))
    return record;
  auto record = std::make_unique<PageLoadParamsRecord>();
  PageLoadParamsRecord* raw = record.get();
  page_contents->SetUserData(&kPageLoadParamsKey, std::move(record));
  return raw;
}

// static
PageLoadParamsRecord* PageLoadParamsRecord::FromPage(content::PageContents* page_contents) {
  // The downcast holds because GetOrCreateForPage alone stores under this key; a null result stays
  // null.
  return static_cast<PageLoadParamsRecord*>(page_contents->GetUserData(&kPageLoadParamsKey));
}

}  // namespace brindlex
