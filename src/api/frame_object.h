// FrameObject: the main process's script object of one frame of a page (the main frame or any
// sub-frame). It belongs to the frame's frame-tree node, not to a frame host: it keeps the node id
// for its whole life and follows the node from one host to the next when the frame navigates to
// another process.
//
//   v8::Local<v8::Value> frame = FrameObject::ToScript(isolate, frame_host);   // null for none
//
// States: live (a frame host, not disposed) and disposed (no frame host). Its host's deletion or
// its node's deletion disposes it; a new host for its node makes it live again. Node deletion
// also detaches it: it leaves FrameObjectMap and its pin, and a later request for a frame of that
// node makes a new object. A disposed object answers its node id and throws kFrameDisposedError
// from every other member (executeJavaScript rejects with it).
//
// The contents object's page observer drives the transitions (RenderFrameDeleted,
// RenderFrameHostChanged, FrameDeleted, DOMContentLoaded).
//
// It sends channel and port messages to its frame's page through the frame's connection
// (frame_message_sender.h).
//
// Ownership: the wrapper owns the object; a pin (a strong handle on the wrapper) keeps it from
// being collected from its creation until its node is deleted. Threading: UI thread of the main
// process.
#ifndef SRC_API_FRAME_OBJECT_H_
#define SRC_API_FRAME_OBJECT_H_

#include <v8.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/frame_host.h"
#include "engine/v8/wrapper_info.h"
#include "src/api/contents_names.h"
#include "src/bindings/wrapped_native_object.h"

namespace v8_helpers {
class Arguments;
}

namespace brindlex {

// The member error of a disposed frame object (63 characters).
inline constexpr std::string_view kFrameDisposedError =
    "The frame was disposed of before its frame object could be used";
static_assert(kFrameDisposedError.size() == 63);
// executeJavaScript's second argument is no boolean (29 characters).
inline constexpr std::string_view kUserGestureNotBooleanError = "userGesture must be a boolean";
static_assert(kUserGestureNotBooleanError.size() == 29);
// The module functions before the application is ready (46 characters).
inline constexpr std::string_view kFramesBeforeReadyError =
    "Frames can be looked up only once app is ready";
static_assert(kFramesBeforeReadyError.size() == 46);
// The visibility texts.
inline constexpr std::string_view kFrameVisibleText = "visible";
inline constexpr std::string_view kFrameHiddenText = "hidden";

class FrameObject : public WrappedNativeObject {
 public:
  static constexpr v8_helpers::WrapperInfo kWrapperInfo = {kFrameTypeName};

  static v8::Local<v8::FunctionTemplate> GetClassTemplate(v8::Isolate* isolate);

  // The object registered for the node, or null.
  static FrameObject* FromNodeId(int frame_tree_node_id);
  // The object of `frame_host`'s node (it may point at another host of the node); null for a
  // null host or one outside any frame tree.
  static FrameObject* FromFrameHost(content::FrameHost* frame_host);
  // The script object of `frame_host`'s frame, made (and pinned) when its node has none; null for
  // a null host.
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, content::FrameHost* frame_host);

  FrameObject(const FrameObject&) = delete;
  FrameObject& operator=(const FrameObject&) = delete;
  // Disposed, out of the map, unpinned.
  ~FrameObject() override;

  int frame_tree_node_id() const { return frame_tree_node_id_; }
  // Null once disposed.
  content::FrameHost* frame_host() const { return frame_host_; }
  bool disposed() const { return disposed_; }

  // True when live; else throws kFrameDisposedError.
  bool CheckAlive(v8::Isolate* isolate) const;
  void MarkDisposed();
  void SwapFrameHost(content::FrameHost* new_host);
  void Detach();
  void ConnectRenderer();
  void EmitDocumentReady();
  // The promise executeJavaScript answers, for a run of `script` in world `world_id`: the
  // completion value as JSON carries it, or an Error.
  v8::Local<v8::Promise> RunScriptInWorld(v8::Isolate* isolate,
                                          const std::string& script,
                                          int world_id);

  // The script members.
  v8::Local<v8::Promise> ExecuteJavaScript(v8::Isolate* isolate, v8_helpers::Arguments* args);
  bool Reload(v8::Isolate* isolate);
  // (internal, channel, value): a channel message for the frame's page.
  void Send(v8::Isolate* isolate,
            bool internal,
            const std::string& channel,
            v8::Local<v8::Value> value);
  // (channel, message, transfer?): a message with transferred ports.
  void PostMessage(v8::Isolate* isolate, v8_helpers::Arguments* args);
  int32_t GetFrameTreeNodeId() const { return frame_tree_node_id_; }
  std::string GetName(v8::Isolate* isolate);
  int32_t GetOsProcessId(v8::Isolate* isolate);
  int32_t GetProcessId(v8::Isolate* isolate);
  int32_t GetRoutingId(v8::Isolate* isolate);
  std::string GetUrl(v8::Isolate* isolate);
  std::string GetOrigin(v8::Isolate* isolate);
  std::string GetVisibilityState(v8::Isolate* isolate);
  v8::Local<v8::Value> GetTop(v8::Isolate* isolate);
  v8::Local<v8::Value> GetParent(v8::Isolate* isolate);
  v8::Local<v8::Value> GetFrames(v8::Isolate* isolate);
  v8::Local<v8::Value> GetFramesInSubtree(v8::Isolate* isolate);

 private:
  explicit FrameObject(content::FrameHost* frame_host);

  void Pin(v8::Isolate* isolate, v8::Local<v8::Object> wrapper);
  void Unregister();
  v8::Local<v8::Value> FramesToScript(v8::Isolate* isolate,
                                      const std::vector<content::FrameHost*>& frames);

  const int frame_tree_node_id_;
  content::FrameHost* frame_host_;
  bool disposed_ = false;
  v8::Global<v8::Object> pin_;
};

// The frame module's exports (the class and the two look-ups by ids).
// Defines `key` on `target` as an accessor that reads the script object of the frame `frame_id`
// afresh on every read: null once that frame is gone (or for no frame).
void DefineLazyFrameProperty(v8::Isolate* isolate,
                             v8::Local<v8::Object> target,
                             std::string_view key,
                             content::GlobalFrameId frame_id,
                             bool enumerable);

void InitializeFrameModule(v8::Local<v8::Object> exports,
                           v8::Local<v8::Value> module,
                           v8::Local<v8::Context> context,
                           void* priv);

}  // namespace brindlex

#endif  // SRC_API_FRAME_OBJECT_H_
