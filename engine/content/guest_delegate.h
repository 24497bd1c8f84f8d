// GuestDelegate: what the engine asks of the embedder about a guest page (a page shown inside a
// frame of another page, its owner): the owner, and the pages that the guest opens.
//
// Ownership: the embedder owns the delegate; the guest page holds it weakly (GetWeakPtr), since
// an attached guest page may outlive the object that made its delegate. Threading: UI thread.
#ifndef ENGINE_CONTENT_GUEST_DELEGATE_H_
#define ENGINE_CONTENT_GUEST_DELEGATE_H_

#include <memory>
#include <string_view>

#include "engine/base/weak_ptr.h"
#include "engine/content/page_contents.h"

namespace content {

class GuestDelegate {
 public:
  // The page that embeds the guest; null once it went.
  virtual PageContents* GetOwnerPageContents() = 0;
  // A page that the guest opens (window.open()): made for the guest's owner.
  virtual std::unique_ptr<PageContents> CreateNewGuestWindow(
      const PageContents::CreateParams& params) = 0;
  virtual base::WeakPtr<GuestDelegate> GetGuestDelegateWeakPtr() = 0;
  // The kind of guest, which code that serves only one kind compares before it trusts the guest
  // to be of its class (the built-in document viewer's guest: kDocumentViewerGuestTypeName). Empty
  // for guests of no particular kind.
  virtual std::string_view GetGuestTypeName() const { return {}; }

 protected:
  virtual ~GuestDelegate() = default;
};

}  // namespace content

#endif  // ENGINE_CONTENT_GUEST_DELEGATE_H_
