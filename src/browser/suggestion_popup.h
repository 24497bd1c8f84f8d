// SuggestionPopup: the popup of form suggestions that one frame's autofill driver shows under a
// form element: the frame it serves, the element's bounds where the popup goes, whether it is
// drawn offscreen, the window that owns it, and the suggestion values with their labels.
//
// This is the popup's model only: Open() and Close() say whether its view exists.
// TODO: the popup's view on the owner window's widget (and its parent view for a guest page),
// which follows the owner widget and closes with it, and the accepted value sent back to the
// frame's renderer over SuggestionAcceptIpc.
//
// Ownership: the frame's autofill driver owns its popup. Threading: UI thread.
#ifndef SRC_BROWSER_SUGGESTION_POPUP_H_
#define SRC_BROWSER_SUGGESTION_POPUP_H_

#include <string>
#include <utility>
#include <vector>

#include "engine/content/frame_host.h"
#include "engine/ui/geometry.h"

namespace brindlex {

class HostWindow;

class SuggestionPopup {
 public:
  SuggestionPopup() = default;
  SuggestionPopup(const SuggestionPopup&) = delete;
  SuggestionPopup& operator=(const SuggestionPopup&) = delete;
  ~SuggestionPopup() = default;

  // OpenSuggestionPopup: makes the view for `frame` at `bounds` (in the owner window), replacing
  // one that is open.
  void Open(content::GlobalFrameId frame, bool offscreen, HostWindow* owner, gfx::RectF bounds) {
    frame_ = frame;
    offscreen_ = offscreen;
    owner_ = owner;
    bounds_ = bounds;
    open_ = true;
  }
  // SetSuggestionItems: `values` and `labels` pair up.
  void SetItems(std::vector<std::u16string> values, std::vector<std::u16string> labels) {
    values_ = std::move(values);
    labels_ = std::move(labels);
  }
  // CloseSuggestionPopup: the view goes; the items stay until the next SetItems().
  void Close() {
    open_ = false;
    owner_ = nullptr;
  }

  bool is_open() const { return open_; }
  content::GlobalFrameId frame() const { return frame_; }
  bool offscreen() const { return offscreen_; }
  HostWindow* owner() const { return owner_; }
  const gfx::RectF& bounds() const { return bounds_; }
  const std::vector<std::u16string>& values() const { return values_; }
  const std::vector<std::u16string>& labels() const { return labels_; }

 private:
  bool open_ = false;
  content::GlobalFrameId frame_;
  bool offscreen_ = false;
  HostWindow* owner_ = nullptr;
  gfx::RectF bounds_;
  std::vector<std::u16string> values_;
  std::vector<std::u16string> labels_;
};

}  // namespace brindlex

#endif  // SRC_BROWSER_SUGGESTION_POPUP_H_
