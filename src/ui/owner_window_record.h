// OwnerWindowRecord: attached to an engine page contents under kOwnerWindowKey so that code that
// holds only the page can find the window that shows it.
//
//   HostWindow* window = OwnerWindowRecord::FindOwnerWindow(page_contents);
//
// Ownership: the page contents' user data owns the record. Threading: UI thread.
#ifndef SRC_UI_OWNER_WINDOW_RECORD_H_
#define SRC_UI_OWNER_WINDOW_RECORD_H_

#include "engine/base/supports_user_data.h"
#include "engine/base/weak_ptr.h"

namespace content {
class PageContents;
}

namespace brindlex {

class HostWindow;

class OwnerWindowRecord : public base::SupportsUserData::Data {
 public:
  // The user-data key (its address).
  static const char kOwnerWindowKey;

  OwnerWindowRecord(content::PageContents* page_contents, base::WeakPtr<HostWindow> window);
  OwnerWindowRecord(const OwnerWindowRecord&) = delete;
  OwnerWindowRecord& operator=(const OwnerWindowRecord&) = delete;
  ~OwnerWindowRecord() override;

  content::PageContents* page_contents() const { return page_contents_; }
  // Null once the window is gone.
  HostWindow* window() const { return window_.get(); }

  // The window of the record attached to `page_contents`, or null.
  static HostWindow* FindOwnerWindow(content::PageContents* page_contents);

 private:
  content::PageContents* page_contents_;
  base::WeakPtr<HostWindow> window_;
};

}  // namespace brindlex

#endif  // SRC_UI_OWNER_WINDOW_RECORD_H_
