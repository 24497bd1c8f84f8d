#include "src/api/testing/page_window_testing.h"

#include <v8.h>

#include <algorithm>

#include "engine/base/command_line.h"
#include "engine/base/time.h"
#include "engine/content/page_contents.h"
#include "engine/v8/dictionary.h"
#include "src/api/contents_object_impl.h"
#include "src/bindings/script_error_thrower.h"
#include "src/bindings/script_method.h"
#include "src/startup/builtin_modules.h"

namespace brindlex::testing {
namespace {

void SetHangTimeout(v8::Isolate* isolate, int32_t contents_id, int32_t milliseconds) {
  ContentsObjectImpl* contents = ContentsObjectImpl::Lookup(contents_id);
  if (!contents || !contents->page()) {
    ScriptErrorThrower(isolate).ThrowTypeError(kNoSuchContentsError);
    return;
  }
  contents->page()->set_hang_timeout(base::Milliseconds(std::max(milliseconds, 1)));
}

void InitializePageWindowTestingModule(v8::Local<v8::Object> exports,
                                       v8::Local<v8::Value> module,
                                       v8::Local<v8::Context> context,
                                       void* priv) {
  SetScriptMethod(v8_helpers::Dictionary(context->GetIsolate(), exports), kSetHangTimeoutName,
                  &SetHangTimeout);
}

}  // namespace

void InstallPageWindowTestingIfAsked() {
  if (base::CommandLine::ForCurrentProcess()->HasSwitch(kPageWindowTestingSwitch))
    LinkBuiltinModule(kPageWindowTestingModuleName, &InitializePageWindowTestingModule);
}

}  // namespace brindlex::testing
