// PageContentsDelegate: what a page asks of its embedder (the window or view that shows it).
// Every method has the engine's answer for a page whose embedder leaves it out, so a delegate
// overrides only what it handles.
//
// Ownership: the embedder owns the delegate and clears it (PageContents::SetDelegate(nullptr))
// before it goes. Threading: UI thread.
#ifndef ENGINE_CONTENT_PAGE_CONTENTS_DELEGATE_H_
#define ENGINE_CONTENT_PAGE_CONTENTS_DELEGATE_H_

#include <memory>
#include <string>

#include "engine/base/callback.h"
#include "engine/content/context_menu_params.h"
#include "engine/content/file_chooser_params.h"
#include "engine/content/fullscreen_options.h"
#include "engine/content/keyboard_event_processing_result.h"
#include "engine/content/media_stream_request.h"
#include "engine/content/open_url_params.h"
#include "engine/content/renderer_interfaces.h"
#include "engine/content/web_input_event.h"
#include "engine/ui/geometry.h"
#include "engine/ui/toolkit_window.h"
#include "engine/ui/window_open_disposition.h"
#include "engine/url/url.h"

namespace content {

class FrameHost;
class PageContents;

// What a page's window.open() (or a link with a target) asks for.
struct WindowOpenRequest {
  url::Url target_url;
  std::string frame_name;
  // The features text as the page gave it ("width=300,height=200").
  std::string features;
  ui::WindowOpenDisposition disposition = ui::WindowOpenDisposition::kNewForegroundTab;
  Referrer referrer;
  // Non-empty: the new page loads its URL with a POST of this body.
  std::string post_data;
  bool user_gesture = false;
  // The rectangle the features ask for (zero where they name nothing).
  gfx::Rect initial_rect;
  // The features ask for no opener link ("noopener", or "noreferrer", which also drops the
  // referrer): the new page starts an opener group of its own and the opener gets no window.
  bool opener_suppressed = false;
};

class PageContentsDelegate {
 public:
  using DialogCallback = base::OnceCallback<void(bool success, const std::u16string& input)>;

  // A console message of the page; true when the embedder handled it (the engine then does not
  // log it). The engine's answer: false.
  virtual bool DidAddMessageToConsole(PageContents* source,
                                      int level,
                                      const std::u16string& message,
                                      int line,
                                      const std::u16string& source_id) {
    return false;
  }

  // alert/confirm/prompt of `frame`. `callback` must run exactly once (the page's script waits).
  // The engine's answer when no delegate handles it: alert ok, confirm and prompt cancelled.
  virtual void RunScriptDialog(PageContents* source,
                               FrameHost* frame,
                               mojom::DialogKind kind,
                               const std::u16string& message,
                               const std::u16string& default_prompt,
                               DialogCallback callback);

  // The page asks for the files below `directory_path` (a dropped folder); the engine's answer:
  // cancelled.
  virtual void EnumerateDirectory(PageContents* source,
                                  std::shared_ptr<FileSelectListener> listener,
                                  const base::FilePath& directory_path) {
    listener->FileSelectionCanceled();
  }

  // A beforeunload handler of `frame` asked the page to stay: the embedder's dialog answers
  // whether it leaves all the same (`callback` with success true) or stays. `callback` must run
  // at most once; the engine's answer: stay. `is_reload`: the page was leaving by a reload.
  virtual void RunBeforeUnloadDialog(PageContents* source,
                                     FrameHost* frame,
                                     bool is_reload,
                                     DialogCallback callback) {
    std::move(callback).Run(false, std::u16string());
  }

  // The page's beforeunload handlers ran; `proceed` is their answer (or the before-unload
  // dialog's, when they asked to stay). The delegate decides
  // whether the unload goes on (*proceed_to_fire_unload); the engine's answer: as the page said.
  virtual void BeforeUnloadFired(PageContents* source, bool proceed, bool* proceed_to_fire_unload) {
    *proceed_to_fire_unload = proceed;
  }

  // The page asks to be closed (window.close(), or ClosePage() after unload ran).
  virtual void CloseContents(PageContents* source) {}

  // The page asks for its renderer's hang to be shown (the hang monitor's answer is the
  // observers' OnRendererUnresponsive; a delegate may offer to wait or kill).
  virtual void RendererUnresponsive(PageContents* source) {}
  virtual void RendererResponsive(PageContents* source) {}

  // New pages.

  // A frame of `source` asks for a new page (window.open). True: the embedder makes the page
  // itself (or none), and the engine makes none. The engine's answer: false.
  virtual bool IsPageContentsCreationOverridden(PageContents* source,
                                                FrameHost* opener,
                                                const WindowOpenRequest& request) {
    return false;
  }
  // The engine made `new_contents` for a request of `source`'s frame (opener_process_id,
  // opener_routing_id); AddNewContents hands it over next.
  virtual void PageContentsCreated(PageContents* source,
                                   int opener_process_id,
                                   int opener_routing_id,
                                   const WindowOpenRequest& request,
                                   PageContents* new_contents) {}
  // Takes the new page to show it. The engine's answer: the page is dropped (and with it the
  // page's window.open() answers null).
  virtual void AddNewContents(PageContents* source,
                              std::unique_ptr<PageContents> new_contents,
                              const url::Url& target_url,
                              ui::WindowOpenDisposition disposition,
                              const gfx::Rect& initial_rect,
                              bool user_gesture,
                              bool* was_blocked) {}
  // Opens `params` on the page's behalf; answers the page that loads it, or null. The engine's
  // answer: null (nothing opens).
  virtual PageContents* OpenURLFromTab(PageContents* source, const OpenURLParams& params) {
    return nullptr;
  }
  // window.focus() of the main frame.
  virtual void ActivateContents(PageContents* source) {}
  // The page's script asks to move or resize its window (window.moveTo(), resizeTo()), to
  // `bounds` in screen coordinates.
  virtual void SetContentsBounds(PageContents* source, const gfx::Rect& bounds) {}
  // The link under the pointer changed: `url` is what the page would show for it (empty: none).
  virtual void UpdateTargetURL(PageContents* source, const url::Url& url) {}
  // A context menu was asked for in `frame`. True: the embedder took the request, and the engine
  // shows no menu of its own. The engine's answer: false.
  virtual bool HandleContextMenu(FrameHost* frame, const ContextMenuParams& params) {
    return false;
  }

  // Full screen, pointer and keyboard lock.

  // Whether a frame of the page may ask for full screen. The engine's answer: yes.
  virtual bool CanEnterFullscreenModeForTab(FrameHost* requesting_frame,
                                            const FullscreenOptions& options) {
    return true;
  }
  // A frame's element asks for full screen. The page learns the outcome when the embedder's
  // window changed (PageContents::SynchronizeVisualProperties, which the engine also runs once
  // this returns): full screen when IsFullscreenForTabOrPending answers true.
  virtual void EnterFullscreenModeForTab(FrameHost* requesting_frame,
                                         const FullscreenOptions& options) {}
  // The page leaves full screen (document.exitFullscreen(), or the engine's own exit).
  virtual void ExitFullscreenModeForTab(PageContents* source) {}
  // Whether the page is in full screen or entering it. The engine's answer: no.
  virtual bool IsFullscreenForTabOrPending(const PageContents* source) { return false; }
  // The page asks to lock the pointer; answered through
  // PageContents::GotResponseToPointerLockRequest. The engine's answer: refused
  // (PointerLockResult::kPermissionDenied).
  virtual void RequestPointerLock(PageContents* source,
                                  bool user_gesture,
                                  bool last_unlocked_by_target);
  // The page's pointer lock ended (the page released it, or the engine took it back).
  virtual void LostPointerLock() {}
  // The page asks to lock the keyboard; answered through
  // PageContents::GotResponseToKeyboardLockRequest. The engine's answer: refused.
  virtual void RequestKeyboardLock(PageContents* source, bool esc_key_locked);
  virtual void CancelKeyboardLockRequest(PageContents* source) {}

  // Media and files.

  // Whether `frame` may use media of `type` for `security_origin` without asking. The engine's
  // answer: no.
  virtual bool CheckMediaAccessPermission(FrameHost* frame,
                                          const url::Origin& security_origin,
                                          MediaStreamType type) {
    return false;
  }
  // getUserMedia(): `callback` must run exactly once. The engine's answer: no devices,
  // MediaStreamRequestResult::kNotSupported.
  virtual void RequestMediaAccessPermission(PageContents* source,
                                            const MediaStreamRequest& request,
                                            MediaResponseCallback callback);
  // A file input of `frame` opens a chooser; answered through `listener`. The engine's answer:
  // cancelled.
  virtual void RunFileChooser(FrameHost* frame,
                              std::shared_ptr<FileSelectListener> listener,
                              const FileChooserParams& params) {
    listener->FileSelectionCanceled();
  }

  // Keyboard and zoom.

  // A key event the page's window got, offered before the page sees it. The engine's answer:
  // kNotHandled.
  virtual KeyboardEventProcessingResult PreHandleKeyboardEvent(
      PageContents* source,
      const NativeWebKeyboardEvent& event) {
    return KeyboardEventProcessingResult::kNotHandled;
  }
  // A key event the page did not handle (no listener prevented its default); true when the
  // embedder used it. The engine's answer: false.
  virtual bool HandleKeyboardEvent(PageContents* source, const NativeWebKeyboardEvent& event) {
    return false;
  }
  // A control-wheel the page left unhandled: the page asks to zoom in or out.
  virtual void ContentsZoomChange(bool zoom_in) {}

  // The system window that stands for `source` where the engine needs one (a page that no window
  // shows, painted offscreen); none by default.
  virtual gfx::AcceleratedWidget GetNativeWindowHandle(PageContents* source) { return nullptr; }

  // Find in page.

  // A reply to PageContents::Find(): the matches so far and the active one (1-based; 0: none).
  // Replies with final_update false may be followed by more for the same request.
  virtual void FindReply(PageContents* source,
                         int request_id,
                         int number_of_matches,
                         const gfx::Rect& selection_rect,
                         int active_match_ordinal,
                         bool final_update) {}

 protected:
  virtual ~PageContentsDelegate() = default;
};

}  // namespace content

#endif  // ENGINE_CONTENT_PAGE_CONTENTS_DELEGATE_H_
