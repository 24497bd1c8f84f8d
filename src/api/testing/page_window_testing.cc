/*
 * Gives scripts two hooks on a page found by its contents id: one sets its hang timeout, the other
 * reads its window controls overlay rectangle. Both look the id up on each call and keep no
 * pointer between calls, and an id without a page ends in a TypeError. The initialiser binds them
 * to the exports object once the installer has linked it.
 */
#include "src/api/testing/page_window_testing.h"

#include <v8.h>

#include <algorithm>

#include "engine/base/command_line.h"
#include "engine/base/time.h"
#include "engine/content/page_contents.h"
#include "engine/v8/dictionary.h"
#include "src/api/contents_object_impl.h"
#include "src/bindings/geometry_converter.h"
#include "src/bindings/script_error_thrower.h"
#include "src/bindings/script_method.h"
#include "src/startup/builtin_modules.h"

namespace brindlex::testing {
namespace {

void SetHangTimeout(v8::Isolate* isolate, int32_t contents_id, int32_t milliseconds) {
  ContentsObjectImpl* contents = ContentsObjectImpl::Lookup(contents_id);
  // A contents object can be found and still have no page, so both pointers are tested before use.
  if (!contents || !contents->page()) {
    ScriptErrorThrower(isolate).ThrowTypeError(kNoSuchContentsError);
    return;
  }
  // Clamped to at least one millisecond: 0 and -5 both become 1, while 200 stays 200.
  contents->page()->set_hang_timeout(base::Milliseconds(std::max(milliseconds, 1)));
}

// What the page keeps clear for its window's caption buttons (window coordinates).
v8::Local<v8::Value> GetWindowControlsOverlay(v8::Isolate* isolate, int32_t contents_id) {
  ContentsObjectImpl* contents = ContentsObjectImpl::Lookup(contents_id);
  if (!contents || !contents->page()) {
    ScriptErrorThrower(isolate).ThrowTypeError(kNoSuchContentsError);
    // An empty handle, since the TypeError has been thrown and there is no rectangle to answer.
    return {};
  }
  return RectToScript(isolate, contents->page()->window_controls_overlay());
}

void InitializePageWindowTestingModule(v8::Local<v8::Object> exports,
                                       v8::Local<v8::Value> module,
                                       v8::Local<v8::Context> context,
                                       void* priv) {
  v8_helpers::Dictionary functions(context->GetIsolate(), exports);
  SetScriptMethod(functions, kSetHangTimeoutName, &SetHangTimeout);
  SetScriptMethod(functions, kGetWindowControlsOverlayName, &GetWindowControlsOverlay);
}

}  // namespace

void InstallPageWindowTestingIfAsked() {
  if (base::CommandLine::ForCurrentProcess()->HasSwitch(kPageWindowTestingSwitch))
    LinkBuiltinModule(kPageWindowTestingModuleName, &InitializePageWindowTestingModule);
}

}  // namespace brindlex::testing
