// ContentsObject: the script-side object of one page contents, as far as the browser process
// core reaches it: the four things the page's frames report through ContentsUtilityIpc (the first
// non-empty layout, draggable regions, a temporary zoom level, the question of the zoom level),
// the navigation events that the navigation throttle lets scripts cancel, and the script object on
// which the page's channel messages are emitted. It also answers what the dialogs shown for the
// page need: the window that shows it and the dialog part of its web settings. The script-visible
// contents object (src/api/contents_object_impl.h) implements it; so do tests.
//
// A page has at most one contents object. It attaches itself to its page contents with
// ContentsObjectAttach() (as the page's user data, so the entry goes with the page) and detaches
// before it is destroyed; ContentsObjectFromPage() finds it.
//
// Ownership: the page contents does not own its contents object (its script wrapper does).
// Threading: UI thread.
#ifndef SRC_BROWSER_CONTENTS_OBJECT_H_
#define SRC_BROWSER_CONTENTS_OBJECT_H_

#include <v8.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/callback.h"
#include "engine/base/values.h"
#include "engine/ui/geometry.h"
#include "src/browser/dialog_settings.h"
#include "src/ipc/interface_records.h"

namespace content {
class FrameHost;
class NavigationHandle;
class PageContents;
}  // namespace content

namespace brindlex {

class ContentsObject {
 public:
  using ZoomLevelReply = base::OnceCallback<void(double level)>;

  virtual ~ContentsObject() = default;

  // The page's first non-empty layout, reported by `frame` (null when that frame is gone by the
  // time the report is handled). Each report of the page's main frame emits the event; the
  // others are ignored.
  virtual void EmitFirstLayout(content::FrameHost* frame) = 0;
  // The regions that `frame` (live, and one that speaks for the page: FrameSpeaksForPage) marks
  // draggable, in the page's coordinates; they replace what that frame reported before.
  virtual void UpdateDraggableRegions(content::FrameHost* frame,
                                      std::vector<DraggableRegion> regions) = 0;
  // Whether `point`, in the page's coordinates, lies in what the page's frames marked draggable:
  // the views that show the page then let it move the window.
  virtual bool IsDraggableAt(const gfx::Point& point) const { return false; }
  // Through the page's zoom controller; asked only by a frame that speaks for the page.
  virtual void SetTemporaryZoom(double level) = 0;
  // Answers `reply` at once with the page's current zoom level.
  virtual void GetZoomLevel(ZoomLevelReply reply) = 0;

  // Emits the event named `event_name` without arguments; true when a listener prevented its
  // default. A contents object without listeners answers false.
  virtual bool Emit(std::string_view event_name) { return false; }

  // Emits the navigation event `event_name` with the details of `navigation` as they stand
  // (its URL after a redirect, same-document and main-frame flags, frame, initiator, process and
  // routing ids) synchronously, in a handle scope of its own; true when a listener prevented its
  // default. A listener may end the navigation meanwhile. A contents object without listeners
  // answers false.
  virtual bool EmitNavigationEvent(std::string_view event_name,
                                   content::NavigationHandle* navigation) {
    return false;
  }

  // Emits the device-chooser event `event_name` with `details` (the device list, or a
  // dictionary that holds it; a dictionary also gets the script object of `frame`, when there is
  // one, under "frame") and a function that takes the chosen device's id as text, which runs
  // `choose` (a call without a text throws a type error and runs `choose` with an empty id, the
  // refusal); true when a listener prevented the default. A contents object without listeners
  // answers false.
  using ChooseDeviceCallback = base::RepeatingCallback<void(const std::string& device_id)>;
  virtual bool EmitDeviceChooserEvent(std::string_view event_name,
                                      const base::Value& details,
                                      content::FrameHost* frame,
                                      ChooseDeviceCallback choose) {
    return false;
  }
  // Emits `event_name` with `details`, which also gets the script object of `frame`, when there
  // is one, under "frame".
  virtual void EmitDeviceEvent(std::string_view event_name,
                               const base::Value::Dict& details,
                               content::FrameHost* frame) {}

  // Emits `event_name` with the arguments that `make_arguments` builds in the object's own
  // context (inside a handle scope of the emission); true when a listener prevented the default.
  // A contents object without a script side, or without listeners, answers false and builds
  // nothing.
  using ScriptArgumentsBuilder =
      base::OnceCallback<std::vector<v8::Local<v8::Value>>(v8::Isolate* isolate)>;
  virtual bool EmitWithScriptArguments(std::string_view event_name,
                                       ScriptArgumentsBuilder make_arguments) {
    return false;
  }

  // The script object that emits the page's channel messages and invocations, made on first use;
  // empty once the object is being torn down (or when it has no script side). Needs an entered
  // context of `isolate`.
  virtual v8::Local<v8::Object> GetScriptObject(v8::Isolate* isolate) {
    return v8::Local<v8::Object>();
  }

  // Whether the page's sub-frames may send messages to the main process (a page web setting).
  virtual bool AllowsSubframeMessaging() const { return false; }
  // The window that shows the page, for the dialogs shown on the page's behalf; null when there is
  // none (or it is gone).
  virtual HostWindow* GetOwnerWindow() const { return nullptr; }
  // The dialog part of the page's web settings; null for a page without web settings.
  virtual const ScriptDialogWebSettings* GetDialogWebSettings() const { return nullptr; }
  // Whether the page's web settings forbid its script to open windows; empty for a page without
  // web settings.
  virtual std::optional<bool> GetNewWindowsDisabled() const { return std::nullopt; }

  // Where a form's suggestion popup for the page goes, for an element at `element_bounds` in the
  // page: the bounds in the owner window, whether the popup is drawn offscreen (the page, or the
  // page that embeds it, renders offscreen) and the owner window. Nullopt when the page has no
  // owner window (no popup shows then).
  struct SuggestionPopupPlacement {
    gfx::RectF bounds;
    bool offscreen = false;
    HostWindow* owner = nullptr;
  };
  virtual std::optional<SuggestionPopupPlacement> PlaceSuggestionPopup(
      const gfx::RectF& element_bounds) const {
    return std::nullopt;
  }

  // True while the object is being torn down: it is found no longer.
  virtual bool IsBeingDestroyed() const { return false; }
};

// Whether `frame` may speak for its page: message the main process, and change what is the whole
// window's (draggable regions, zoom). Its page's primary main frame may; a sub-frame only when the
// page's contents object allows sub-frames to message.
bool FrameSpeaksForPage(content::FrameHost& frame);

// The contents object attached to `page_contents`; null when there is none, or when it is being
// torn down, or for a null page.
ContentsObject* ContentsObjectFromPage(content::PageContents* page_contents);

// Attaches `contents_object` to `page_contents`, replacing one attached before.
void ContentsObjectAttach(content::PageContents* page_contents, ContentsObject* contents_object);
// Detaches `contents_object`; does nothing when another one (or none) is attached.
void ContentsObjectDetach(content::PageContents* page_contents, ContentsObject* contents_object);

}  // namespace brindlex

#endif  // SRC_BROWSER_CONTENTS_OBJECT_H_
