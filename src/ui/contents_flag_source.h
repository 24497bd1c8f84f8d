// ContentsFlagSource: a page shown in a window whose background-throttling flag the window
// combines with the others (host_window.h). The script-side contents object implements it; it
// calls HostWindow::RecomputeContentsFlag() when its flag changes.
//
// Threading: UI thread.
#ifndef SRC_UI_CONTENTS_FLAG_SOURCE_H_
#define SRC_UI_CONTENTS_FLAG_SOURCE_H_

namespace brindlex {

class ContentsFlagSource {
 public:
  // True when the page may be throttled while its window is hidden.
  virtual bool ContentsFlagGet() const = 0;

 protected:
  virtual ~ContentsFlagSource() = default;
};

}  // namespace brindlex

#endif  // SRC_UI_CONTENTS_FLAG_SOURCE_H_
