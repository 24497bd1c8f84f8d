/*
 * Gives script two functions that check their arguments one by one and then call GuestManagerAdd
 * or GuestManagerRemove, which C++ code can also call directly. Each argument is converted before
 * the next is looked at, and the registry is reached only after all have passed, so a bad call
 * changes nothing there. The registry is looked up from the embedder, not from the guest.
 */
#include "src/api/guest_manager_module.h"

#include "engine/content/page_contents.h"
#include "engine/v8/arguments.h"
#include "engine/v8/dictionary.h"
#include "src/api/contents_converter.h"
#include "src/api/contents_names.h"
#include "src/bindings/script_dictionary.h"
#include "src/bindings/script_method.h"
#include "src/services/guest_contents_registry.h"
#include "src/services/page_zoom_controller.h"
#include "src/startup/builtin_modules.h"

namespace brindlex {

namespace {

// The page of the next argument, a live contents object; null, with `error` thrown, otherwise.
content::PageContents* NextPageArgument(v8::Isolate* isolate,
                                        v8_helpers::Arguments* args,
                                        std::string_view error) {
  content::PageContents* page = nullptr;
  // Peeks first and skips only after the conversion succeeds, so a rejected argument is not
  // consumed. Two calls in a row therefore read two consecutive arguments.
  if (!ScriptToPageContents(isolate, args->PeekNext(), &page)) {
    args->ThrowTypeError(error);
    return nullptr;
  }
  args->Skip();
  return page;
}

void AddGuest(v8::Isolate* isolate, v8_helpers::Arguments* args) {
  int32_t instance_id = 0;
  if (!args->GetNext(&instance_id)) {
    args->ThrowError();
    return;
  }
  content::PageContents* embedder = NextPageArgument(isolate, args, kGuestManagerEmbedderError);
  if (!embedder)
    return;
  content::PageContents* guest = NextPageArgument(isolate, args, kGuestManagerGuestError);
  if (!guest)
    return;
  v8::Local<v8::Value> options_value = args->PeekNext();
  // The options argument is required, though it may be an empty object. The empty-handle test must
  // come first, because IsObject cannot be called on an empty handle.
  if (options_value.IsEmpty() || !options_value->IsObject()) {
    args->ThrowTypeError(kGuestManagerOptionsError);
    return;
  }
  ScriptDictionary options(isolate, options_value.As<v8::Object>());
  // Stays unset unless Get succeeds, which keeps "no factor given" apart from any number. With
  // {zoomFactor: 1.5} it holds 1.5; with {} the guest's default zoom is left alone.
  std::optional<double> zoom_factor;
  double factor = 0;
  if (options.Get(kZoomFactorOptionKey, &factor))
    zoom_factor = factor;
  GuestManagerAdd(instance_id, embedder, guest, zoom_factor);
}

// Takes the embedder first and the id second, the reverse of AddGuest's order.
void RemoveGuest(v8::Isolate* isolate, v8_helpers::Arguments* args) {
  content::PageContents* embedder = NextPageArgument(isolate, args, kGuestManagerEmbedderError);
  if (!embedder)
    return;
  int32_t instance_id = 0;
  if (!args->GetNext(&instance_id)) {
    args->ThrowError();
    return;
  }
  GuestManagerRemove(embedder, instance_id);
}

}  // namespace

void GuestManagerAdd(int32_t instance_id,
                     content::PageContents* embedder,
                     content::PageContents* guest,
                     std::optional<double> zoom_factor) {
  if (GuestContentsRegistry* registry = GetGuestContentsRegistry(embedder))
    registry->AddGuestContents(instance_id, embedder, guest);
  // Creates the guest's zoom controller if it has none yet; without a factor this function does
  // not ask for one.
  if (zoom_factor)
    PageZoomController::GetOrCreateForPage(guest)->SetDefaultZoomFactor(*zoom_factor);
}

void GuestManagerRemove(content::PageContents* embedder, int32_t instance_id) {
  // An embedder without a registry has nothing to forget, so the call does nothing.
  if (GuestContentsRegistry* registry = GetGuestContentsRegistry(embedder))
    registry->RemoveGuestContents(instance_id);
}

void InitializeGuestManagerModule(v8::Local<v8::Object> exports,
                                  v8::Local<v8::Value> module,
                                  v8::Local<v8::Context> context,
                                  void* priv) {
  v8_helpers::Dictionary dictionary(context->GetIsolate(), exports);
  SetScriptMethod(dictionary, kAddGuestFunction, &AddGuest);
  SetScriptMethod(dictionary, kRemoveGuestFunction, &RemoveGuest);
}

void RegisterGuestManagerModule() {
  ProvideBuiltinModule(kGuestManagerModuleName, &InitializeGuestManagerModule);
}

}  // namespace brindlex
