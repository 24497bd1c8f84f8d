// RenderFrameObserver: follows one frame of the renderer: its script contexts, its documents and
// what the engine learns of their layout. The embedder's per-frame objects derive from it (made
// in ContentRendererClient::RenderFrameCreated) and live until the frame goes: OnDestruct() is
// the last call, and most observers delete themselves there.
//
// Ownership: the observer registers itself with the frame on construction and leaves it on
// destruction; the frame does not own it. Threading: render thread.
#ifndef ENGINE_RENDERER_RENDER_FRAME_OBSERVER_H_
#define ENGINE_RENDERER_RENDER_FRAME_OBSERVER_H_

#include <v8.h>

#include <vector>

#include "engine/ui/geometry.h"

namespace content {

class RenderFrame;

// A part of the page that moves its window (app-region: drag) or that is kept out of such a part
// (app-region: no-drag), in the page's coordinates.
struct DraggableRegionInfo {
  bool draggable = true;
  gfx::Rect bounds;
};

// The kinds of layout milestone DidMeaningfulLayout reports.
enum class MeaningfulLayout : int {
  // The document painted something for the first time.
  kVisuallyNonEmpty = 0,
  kFinishedParsing = 1,
  kFinishedLoading = 2,
};

class RenderFrameObserver {
 public:
  RenderFrameObserver(const RenderFrameObserver&) = delete;
  RenderFrameObserver& operator=(const RenderFrameObserver&) = delete;

  // Null once the frame has gone.
  RenderFrame* render_frame() const { return render_frame_; }

  // The frame is going; the observer must let go of it (most delete themselves).
  virtual void OnDestruct() = 0;

  // A new document's window object is set up (the DOM is installed in the main world), before
  // any of its scripts run.
  virtual void DidClearWindowObject() {}
  // A script context of `world_id` was made, with the DOM installed, before scripts run in it
  // (the main world's with each document, an isolated world's on its first use); and it is about
  // to go.
  virtual void DidCreateScriptContext(v8::Local<v8::Context> context, int world_id) {}
  virtual void WillReleaseScriptContext(v8::Local<v8::Context> context, int world_id) {}
  // The new document's root element exists.
  virtual void DidCreateDocumentElement() {}
  // A document committed in the frame.
  virtual void DidCommitNavigation() {}
  virtual void DidMeaningfulLayout(MeaningfulLayout layout) {}
  // The document's draggable regions changed (every region, in document order).
  virtual void DraggableRegionsChanged(const std::vector<DraggableRegionInfo>& regions) {}
  // The document and its frames finished loading (load).
  virtual void DidFinishLoad() {}

 protected:
  explicit RenderFrameObserver(RenderFrame* render_frame);
  virtual ~RenderFrameObserver();

 private:
  friend class RenderFrame;

  RenderFrame* render_frame_;
};

}  // namespace content

#endif  // ENGINE_RENDERER_RENDER_FRAME_OBSERVER_H_
