/*
 * Keeps a plain pointer to a contents object in its page's user data and finds it again from the
 * page. Attaching writes the entry and detaching clears it; lookups from outside go through
 * ContentsObjectFromPage(), which hides an object in teardown, and the sub-frame check relies on
 * that too.
 */
#include "src/browser/contents_object.h"

#include <memory>

#include "engine/content/frame_host.h"
#include "engine/content/page_contents.h"

namespace brindlex {

namespace {

// The key of the page's entry: its address.
const char kContentsObjectKey = 0;

// The page's entry: a link to its contents object, which lives elsewhere.
class ContentsObjectLink : public base::SupportsUserData::Data {
 public:
  explicit ContentsObjectLink(ContentsObject* contents_object)
      : contents_object_(contents_object) {}
  ContentsObject* contents_object() const { return contents_object_; }

 private:
  ContentsObject* const contents_object_;
};

ContentsObject* AttachedContentsObject(content::PageContents* page_contents) {
  // The cast holds because the key is local to this file and only ContentsObjectAttach() stores
  // under it, always a ContentsObjectLink.
  auto* link = static_cast<ContentsObjectLink*>(page_contents->GetUserData(&kContentsObjectKey));
  return link ? link->contents_object() : nullptr;
}

}  // namespace

bool FrameSpeaksForPage(content::FrameHost& frame) {
  content::PageContents* page = frame.GetPageContents();
  if (!page)
    return false;
  // Tested before the contents object is looked up, so a primary main frame speaks even for a page
  // that has none.
  if (frame.IsInPrimaryMainFrame())
    return true;
  ContentsObject* contents = ContentsObjectFromPage(page);
  return contents && contents->AllowsSubframeMessaging();
}

ContentsObject* ContentsObjectFromPage(content::PageContents* page_contents) {
  if (!page_contents)
    return nullptr;
  ContentsObject* contents_object = AttachedContentsObject(page_contents);
  if (!contents_object || contents_object->IsBeingDestroyed())
    return nullptr;
  return contents_object;
}

void ContentsObjectAttach(content::PageContents* page_contents, ContentsObject* contents_object) {
  page_contents->SetUserData(&kContentsObjectKey,
                             std::make_unique<ContentsObjectLink>(contents_object));
}

void ContentsObjectDetach(content::PageContents* page_contents, ContentsObject* contents_object) {
  // Compares the raw entry: ContentsObjectFromPage() answers null for an object in teardown, so
  // its entry would stay and point to freed memory.
  if (AttachedContentsObject(page_contents) == contents_object)
    page_contents->RemoveUserData(&kContentsObjectKey);
}

}  // namespace brindlex
