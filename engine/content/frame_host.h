// FrameHost: the main process's side of one frame of a page: the page contents that hold it
// (none for a frame outside any page, such as a service's own frame), its parent frame (none for
// a main frame) and its global id.
//
// Ownership: the frame tree of its page owns it; the contents and the parent outlive it.
// Threading: UI thread.
#ifndef ENGINE_CONTENT_FRAME_HOST_H_
#define ENGINE_CONTENT_FRAME_HOST_H_

#include <compare>

namespace content {

class PageContents;

// A frame, process-wide: the id of its render process and its routing id in that process.
struct GlobalFrameId {
  int process_id = -1;
  int routing_id = -1;

  friend auto operator<=>(const GlobalFrameId&, const GlobalFrameId&) = default;
  friend bool operator==(const GlobalFrameId&, const GlobalFrameId&) = default;
};

class FrameHost {
 public:
  FrameHost(PageContents* page_contents, FrameHost* parent, GlobalFrameId id);
  FrameHost(const FrameHost&) = delete;
  FrameHost& operator=(const FrameHost&) = delete;
  ~FrameHost();

  PageContents* GetPageContents() const { return page_contents_; }
  FrameHost* GetParent() const { return parent_; }
  GlobalFrameId GetGlobalId() const { return id_; }

 private:
  PageContents* const page_contents_;
  FrameHost* const parent_;
  const GlobalFrameId id_;
};

// The live frame with global id `id`, or null once it is gone. Of two live frames made with one
// id, the later one answers (and neither once it is gone).
FrameHost* FrameFromGlobalId(GlobalFrameId id);

}  // namespace content

#endif  // ENGINE_CONTENT_FRAME_HOST_H_
