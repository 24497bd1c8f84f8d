// RendererFrameObject: what a page's runtime scripts and its preload control their frame with,
// the web frame module's object (kWebFrameModuleName, exported under kWebFrameExportKey; the
// `thisFrame` member of the preload's `brindlex` module). Through it a script zooms its page,
// names its frame, reads a few of its preferences, inserts and removes style sheets, runs script
// in the main world or in an isolated world and gets the outcome as a promise, describes
// isolated worlds, and walks the frame tree of its process.
//
// Objects are not unique per frame: the module, every lookup and every frame property make a new
// one. An object whose frame went stays a script object, but every method that needs the frame
// throws FrameGoneMessage (the script runs reject with it instead).
//
// Script runs in another world hand their result to the caller's world through the world bridge
// (world_bridge.h), so the caller never holds an object of the other world.
//
// Ownership: owned by its script wrapper. Threading: the renderer's main thread.
#ifndef SRC_RENDERER_RENDERER_FRAME_OBJECT_H_
#define SRC_RENDERER_RENDERER_FRAME_OBJECT_H_

#include <v8.h>

#include <string>
#include <string_view>

#include "engine/renderer/render_frame_observer.h"
#include "engine/v8/arguments.h"
#include "src/bindings/wrapped_native_object.h"

namespace content {
class RenderFrame;
}  // namespace content

namespace brindlex {

inline constexpr char kRendererFrameTypeName[] = "WebFrame";
inline constexpr std::string_view kWebFrameExportKey = "thisFrame";
static_assert(kWebFrameExportKey.size() == 9);

// Script-facing names, in the order the template binds them.
inline constexpr std::string_view kFrameGetIdOfMethod = "getWebFrameId";
inline constexpr std::string_view kFrameSetNameMethod = "setName";
inline constexpr std::string_view kFrameSetZoomLevelMethod = "setZoomLevel";
inline constexpr std::string_view kFrameGetZoomLevelMethod = "getZoomLevel";
inline constexpr std::string_view kFrameSetZoomFactorMethod = "setZoomFactor";
inline constexpr std::string_view kFrameGetZoomFactorMethod = "getZoomFactor";
inline constexpr std::string_view kFrameGetWebPreferenceMethod = "getWebPreference";
inline constexpr std::string_view kFrameInsertTextMethod = "insertText";
inline constexpr std::string_view kFrameInsertCssMethod = "insertCSS";
inline constexpr std::string_view kFrameRemoveInsertedCssMethod = "removeInsertedCSS";
inline constexpr std::string_view kFrameIsEvalAllowedMethod = "isEvalAllowed";
inline constexpr std::string_view kFrameExecuteScriptMethod = "executeJavaScript";
inline constexpr std::string_view kFrameExecuteInWorldMethod = "executeJavaScriptInIsolatedWorld";
inline constexpr std::string_view kFrameSetIsolatedWorldInfoMethod = "setIsolatedWorldInfo";
inline constexpr std::string_view kFrameFindByRoutingIdMethod = "findFrameByRoutingId";
inline constexpr std::string_view kFrameForSelectorMethod = "getFrameForSelector";
inline constexpr std::string_view kFrameFindByNameMethod = "findFrameByName";
static_assert(kFrameSetNameMethod.size() == 7 && kFrameSetZoomLevelMethod.size() == 12 &&
              kFrameGetZoomLevelMethod.size() == 12 && kFrameGetWebPreferenceMethod.size() == 16 &&
              kFrameInsertTextMethod.size() == 10 && kFrameInsertCssMethod.size() == 9 &&
              kFrameRemoveInsertedCssMethod.size() == 17 &&
              kFrameExecuteScriptMethod.size() == 17 && kFrameExecuteInWorldMethod.size() == 32 &&
              kFrameSetIsolatedWorldInfoMethod.size() == 20 &&
              kFrameFindByRoutingIdMethod.size() == 20 && kFrameForSelectorMethod.size() == 19 &&
              kFrameFindByNameMethod.size() == 15);
// The frame check's name for isEvalAllowed.
inline constexpr std::string_view kFrameEvalCheckName = "allowsEvalNow";
static_assert(kFrameEvalCheckName.size() == 13);

// Read-only properties.
inline constexpr std::string_view kFrameOpenerProperty = "opener";
inline constexpr std::string_view kFrameParentProperty = "parent";
inline constexpr std::string_view kFrameTopProperty = "top";
inline constexpr std::string_view kFrameFirstChildProperty = "firstChild";
inline constexpr std::string_view kFrameNextSiblingProperty = "nextSibling";
inline constexpr std::string_view kFrameRoutingIdProperty = "routingId";

// Option keys.
inline constexpr std::string_view kCssOriginOption = "cssOrigin";
inline constexpr std::string_view kWorldSecurityOriginOption = "securityOrigin";
inline constexpr std::string_view kWorldCspOption = "csp";
inline constexpr std::string_view kWorldNameOption = "name";
inline constexpr std::string_view kScriptUrlKey = "url";
inline constexpr std::string_view kScriptCodeKey = "code";

// The preference names getWebPreference answers.
inline constexpr std::string_view kIsWebViewPreference = "isWebView";
inline constexpr std::string_view kContextIsolationPreference = "contextIsolation";

// executeJavaScriptInIsolatedWorld's modes.
inline constexpr std::string_view kAsynchronousMode = "asynchronous";
inline constexpr std::string_view kAsynchronousBlockingLoadMode = "asynchronousBlockingOnload";
static_assert(kAsynchronousBlockingLoadMode.size() == 26);

// The smallest zoom factor setZoomFactor takes.
inline constexpr double kMinimumZoomFactor = 1e-6;

// Error texts (docs/api/web-frame.md).
inline constexpr std::string_view kFrameGonePrefix = "The frame of this object is gone: ";
inline constexpr std::string_view kFrameGoneSuffix = " can no longer run";
static_assert(kFrameGoneSuffix.size() == 18);
inline constexpr std::string_view kZoomFactorError =
    "The zoom factor must be a number larger than 0";
static_assert(kZoomFactorError.size() == 46);
inline constexpr std::string_view kWorldCspWithoutOriginError =
    "An isolated world's csp needs a securityOrigin to go with it";
static_assert(kWorldCspWithoutOriginError.size() == 60);
inline constexpr std::string_view kScriptWithoutCodeError = "Invalid script";
static_assert(kScriptWithoutCodeError.size() == 14);
inline constexpr std::string_view kScriptResultCopyError =
    "The result of the script could not be passed to the world that asked";
static_assert(kScriptResultCopyError.size() == 68);
inline constexpr std::string_view kScriptNoResultError =
    "The script ran and gave no result: the frame went, or the run ended, before it could give an "
    "answer.";
static_assert(kScriptNoResultError.size() == 100);
inline constexpr std::string_view kScriptFailedError =
    "The script failed: it threw an exception (reported as its own world's uncaught error), or it "
    "did "
    "not compile";
static_assert(kScriptFailedError.size() == 108);

// The message of a method or property `name` of an object whose frame went.
std::string FrameGoneMessage(std::string_view name);

// The module's initialiser: `exports.thisFrame` becomes a new RendererFrameObject for the frame
// of `context` (one that controls no frame when `context` is no frame's).
void InitializeWebFrameModule(v8::Local<v8::Object> exports,
                              v8::Local<v8::Value> module,
                              v8::Local<v8::Context> context,
                              void* priv);

class RendererFrameObject final : public WrappedNativeObject, public content::RenderFrameObserver {
 public:
  static constexpr v8_helpers::WrapperInfo kWrapperInfo = {kRendererFrameTypeName};

  // The wrapper of a new object for `frame`; null for no frame.
  static v8::Local<v8::Value> Create(v8::Isolate* isolate, content::RenderFrame* frame);

  ~RendererFrameObject() override;

  // Script methods.
  void GetWebFrameId(v8_helpers::Arguments* arguments);
  void SetName(v8_helpers::Arguments* arguments);
  void SetZoomLevel(v8_helpers::Arguments* arguments);
  void GetZoomLevel(v8_helpers::Arguments* arguments);
  void SetZoomFactor(v8_helpers::Arguments* arguments);
  void GetZoomFactor(v8_helpers::Arguments* arguments);
  void GetWebPreference(v8_helpers::Arguments* arguments);
  // The text as the user's committed input: in place of the frame document's selection, in its
  // focused text field or editable element (engine/renderer/editing.h).
  void InsertText(v8_helpers::Arguments* arguments);
  void InsertCss(v8_helpers::Arguments* arguments);
  void RemoveInsertedCss(v8_helpers::Arguments* arguments);
  void IsEvalAllowed(v8_helpers::Arguments* arguments);
  void ExecuteJavaScript(v8_helpers::Arguments* arguments);
  void ExecuteJavaScriptInWorld(v8_helpers::Arguments* arguments);
  void SetIsolatedWorldInfo(v8_helpers::Arguments* arguments);
  void FindFrameByRoutingId(v8_helpers::Arguments* arguments);
  void GetFrameForSelector(v8_helpers::Arguments* arguments);
  void FindFrameByName(v8_helpers::Arguments* arguments);
  // Properties.
  void GetOpener(v8_helpers::Arguments* arguments);
  void GetParent(v8_helpers::Arguments* arguments);
  void GetTop(v8_helpers::Arguments* arguments);
  void GetFirstChild(v8_helpers::Arguments* arguments);
  void GetNextSibling(v8_helpers::Arguments* arguments);
  void GetRoutingId(v8_helpers::Arguments* arguments);

  // content::RenderFrameObserver:
  void OnDestruct() override;

 private:
  explicit RendererFrameObject(content::RenderFrame* frame);

  static v8::Local<v8::FunctionTemplate> GetClassTemplate(v8::Isolate* isolate);
  static void BuildClassTemplate(v8::Isolate* isolate,
                                 v8::Local<v8::FunctionTemplate> class_template);

  // The frame, or null with FrameGoneMessage(name) thrown.
  content::RenderFrame* RequireLiveFrame(v8_helpers::Arguments* arguments,
                                         std::string_view name) const;
};

}  // namespace brindlex

#endif  // SRC_RENDERER_RENDERER_FRAME_OBJECT_H_
