/*
 * Keeps a page's view type as user data on the page itself, so that the mark lives with the page
 * and an unmarked page reads as kNone.
 */
#include "engine/extensions/view_type.h"

#include <memory>

#include "engine/content/page_contents.h"

namespace extensions {

namespace {

// The user-data key: its address.
const char kViewTypeKey = 0;

class ViewTypeData : public base::SupportsUserData::Data {
 public:
  explicit ViewTypeData(ViewType type) : type_(type) {}
  ViewType type() const { return type_; }

 private:
  const ViewType type_;
};

}  // namespace

ViewType GetViewType(const content::PageContents* page) {
  if (!page)
    return ViewType::kNone;
  // The cast relies on SetViewType storing nothing but ViewTypeData under this file-local key.
  auto* data = static_cast<const ViewTypeData*>(page->GetUserData(&kViewTypeKey));
  return data ? data->type() : ViewType::kNone;
}

void SetViewType(content::PageContents* page, ViewType type) {
  page->SetUserData(&kViewTypeKey, std::make_unique<ViewTypeData>(type));
}

}  // namespace extensions
