// PageContentsDelegate: what a page asks of its embedder (the window or view that shows it).
// Every method has the engine's answer for a page whose embedder leaves it out, so a delegate
// overrides only what it handles.
//
// Ownership: the embedder owns the delegate and clears it (PageContents::SetDelegate(nullptr))
// before it goes. Threading: UI thread.
#ifndef ENGINE_CONTENT_PAGE_CONTENTS_DELEGATE_H_
#define ENGINE_CONTENT_PAGE_CONTENTS_DELEGATE_H_

#include <string>

#include "engine/base/callback.h"
#include "engine/content/renderer_interfaces.h"

namespace content {

class FrameHost;
class PageContents;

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

  // The page's beforeunload handlers ran; `proceed` is their answer. The delegate decides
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

 protected:
  virtual ~PageContentsDelegate() = default;
};

}  // namespace content

#endif  // ENGINE_CONTENT_PAGE_CONTENTS_DELEGATE_H_
