#include "src/api/contents_module.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/callback.h"
#include "engine/base/file_path.h"
#include "engine/base/string_util.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/content/download_manager.h"
#include "engine/content/navigation_controller.h"
#include "engine/content/page_contents.h"
#include "engine/content/page_transition.h"
#include "engine/url/url.h"
#include "engine/v8/argument_errors.h"
#include "engine/v8/arguments.h"
#include "engine/v8/converter.h"
#include "engine/v8/dictionary.h"
#include "src/api/contents_object_impl.h"
#include "src/api/frame_message_sender.h"
#include "src/api/frame_object.h"
#include "src/bindings/context_menu_converter.h"
#include "src/bindings/event_emitter.h"
#include "src/bindings/file_path_converter.h"
#include "src/bindings/named_value_table.h"
#include "src/bindings/object_template_builder.h"
#include "src/bindings/script_dictionary.h"
#include "src/bindings/script_error_thrower.h"
#include "src/bindings/script_method.h"
#include "src/bindings/script_promise.h"
#include "src/bindings/wrapper_binding.h"
#include "src/browser/save_page_handler.h"
#include "src/startup/builtin_modules.h"

namespace brindlex {

namespace {

// The options argument is optional; anything but an object counts as none.
ScriptDictionary OptionsArgument(v8_helpers::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  ScriptDictionary options(isolate);
  v8::Local<v8::Value> value;
  if (args->GetNext(&value))
    DictionaryFromValue(isolate, value, &options);
  return options;
}

void ConstructContents(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8_helpers::Arguments args(info);
  std::string error;
  std::unique_ptr<ContentsObjectImpl> object =
      ContentsObjectImpl::MakeFromOptions(args.isolate(), OptionsArgument(&args), &error);
  if (!object) {
    ScriptErrorThrower(args.isolate()).ThrowError(error);
    return;
  }
  ContentsObjectImpl* raw = object.release();
  ArgumentToCallback(raw, &args);
  raw->PinWrapperWhilePageLives();
  raw->RunScriptInitializer();
}

void LoadUrl(ContentsObjectImpl* contents, v8_helpers::Arguments* args) {
  std::string text;
  if (!args->GetNext(&text)) {
    args->ThrowError();
    return;
  }
  const url::Url url(text);
  content::PageContents* page = contents->page();
  if (!url.is_valid()) {
    ScriptErrorThrower(args->isolate()).ThrowTypeError(kInvalidUrlError);
    return;
  }
  if (!page)
    return;
  content::LoadURLParams params(url);
  // As if typed: the application's own load is not one of the page's navigations, which its
  // will-navigate listeners may veto.
  params.transition_type = content::kPageTransitionTyped | content::kPageTransitionFromAddressBar;
  page->GetController().LoadURLWithParams(params);
}

std::string GetUrl(ContentsObjectImpl* contents) {
  content::PageContents* page = contents->page();
  return page ? page->GetLastCommittedURL().href() : std::string();
}

std::u16string GetTitle(ContentsObjectImpl* contents) {
  content::PageContents* page = contents->page();
  return page ? page->GetTitle() : std::u16string();
}

void Close(ContentsObjectImpl* contents, v8_helpers::Arguments* args) {
  std::optional<ScriptDictionary> options;
  v8::Local<v8::Value> value;
  ScriptDictionary dictionary(args->isolate());
  if (args->GetNext(&value) && DictionaryFromValue(args->isolate(), value, &dictionary))
    options = dictionary;
  contents->Close(options);
}

// (settings): the web settings of the next page that this page opens.
void SetPendingChildWebSettings(ContentsObjectImpl* contents, v8_helpers::Arguments* args) {
  ScriptDictionary settings(args->isolate());
  v8::Local<v8::Value> value;
  if (!args->GetNext(&value) || !DictionaryFromValue(args->isolate(), value, &settings)) {
    args->ThrowError();
    return;
  }
  contents->SetPendingChildSettings(settings);
}

// destroy(): the object and its page go. Again on an object that is destroyed, or from its own
// teardown events, it does nothing: an object goes once.
void Destroy(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8_helpers::Arguments args(info);
  if (v8_helpers::Converter<ContentsObjectImpl*>::IsEmptyInstance(info.GetIsolate(), info.This()))
    return;
  ContentsObjectImpl* contents = nullptr;
  if (!args.GetHolder(&contents)) {
    v8_helpers::InvokeOptions options;
    options.receiver_is_first_argument = true;
    options.holder_type_name = kContentsTypeName;
    return v8_helpers::BindingArgumentsThrowError(&args, options, 0);
  }
  ContentsObjectImpl::Destroy(contents);
}

v8::Local<v8::Value> GetMainFrame(ContentsObjectImpl* contents, v8::Isolate* isolate) {
  return FrameObject::ToScript(isolate, contents->MainFrame());
}

// (path): a heap snapshot of the main frame's renderer, written into the file at `path`.
v8::Local<v8::Promise> TakeHeapSnapshot(ContentsObjectImpl* contents,
                                        v8::Isolate* isolate,
                                        const base::FilePath& path) {
  return FrameTakeHeapSnapshot(isolate, contents->MainFrame(), path);
}

// The save types of savePage() by lower-case name; scripts may write them in any case.
constexpr auto kSavePageTypeNames = std::to_array<NamedValue<content::SavePageType>>({
    {"htmlcomplete", content::SavePageType::kCompleteHtml},
    {"htmlonly", content::SavePageType::kHtmlOnly},
    {"mhtml", content::SavePageType::kMhtml},
});
static_assert(IsSortedByName(kSavePageTypeNames));

// (path, saveType): a promise that settles when the page is saved at `path`.
// TODO: the contents object's own method, once its full method table is built.
v8::Local<v8::Value> SavePage(ContentsObjectImpl* contents, v8_helpers::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  base::FilePath path;
  if (!args->GetNext(&path)) {
    args->ThrowError();
    return v8::Undefined(isolate);
  }
  v8::Local<v8::Value> type_value;
  content::SavePageType type = content::SavePageType::kHtmlOnly;
  if (!args->GetNext(&type_value) || !LookupEnumByName(isolate, type_value, kSavePageTypeNames,
                                                       &type, base::BindOnce([](std::string* text) {
                                                         *text = base::ToLowerASCII(*text);
                                                       }))) {
    args->ThrowTypeError(kSavePageTypeError);
    return v8::Undefined(isolate);
  }
  ScriptPromise promise(isolate);
  v8::Local<v8::Promise> handle = promise.GetHandle();
  content::PageContents* page = contents->page();
  if (!path.IsAbsolute()) {
    promise.RejectWithMessage(kPathMustBeAbsoluteError);
  } else if (!page) {
    promise.RejectWithMessage(kSavePageFailedError);
  } else {
    // The handler owns itself from here and settles the promise in every case.
    (new SavePageHandler(page, std::move(promise)))->Start(path, type);
  }
  return handle;
}

// A context menu's "frame": the frame's object, read when the key is, and hidden from
// enumeration as the menu's other keys are not.
void ContextMenuFrameProperty(const ScriptDictionary& details,
                              std::string_view key,
                              content::FrameHost* frame) {
  DefineLazyFrameProperty(details.isolate(), details.GetHandle(), key,
                          frame ? frame->GetGlobalId() : content::GlobalFrameId(),
                          /*enumerable=*/false);
}

// For any receiver: whether it has no live contents object (also once its page went).
void IsDestroyed(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Local<v8::Value> receiver = info.This();
  info.GetReturnValue().Set(
      !WrappedNativeObjectFromWrapper<ContentsObjectImpl>(info.GetIsolate(), receiver));
}

void BuildContentsPrototype(v8::Isolate* isolate, v8::Local<v8::FunctionTemplate> class_template) {
  ScriptObjectTemplateBuilder(isolate, class_template->PrototypeTemplate(), kContentsTypeName)
      .SetMethod("loadURL", &LoadUrl)
      .SetMethod("getURL", &GetUrl)
      .SetMethod("getTitle", &GetTitle)
      .SetMethod("getType", &ContentsObjectImpl::kind)
      .SetMethod("close", &Close)
      .SetValue("destroy", v8::FunctionTemplate::New(isolate, &Destroy))
      .SetMethod(kSetPendingChildSettingsMethodName, &SetPendingChildWebSettings)
      .SetValue("isDestroyed", v8::FunctionTemplate::New(isolate, &IsDestroyed))
      .SetMethod("getProcessId", &ContentsObjectImpl::MainFrameProcessId)
      .SetMethod("takeHeapSnapshot", &TakeHeapSnapshot)
      .SetMethod("savePage", &SavePage)
      .SetProperty("id", &ContentsObjectImpl::id)
      .SetProperty("mainFrame", &GetMainFrame);
}

v8::Local<v8::Value> FromId(v8::Isolate* isolate, int32_t id) {
  ContentsObjectImpl* contents = ContentsObjectImpl::Lookup(id);
  if (!contents || contents->GetWrapper().IsEmpty())
    return v8::Undefined(isolate);
  return contents->GetWrapper();
}

std::vector<v8::Local<v8::Value>> GetAllContents(v8::Isolate* isolate) {
  std::vector<v8::Local<v8::Value>> all;
  for (ContentsObjectImpl* contents : ContentsObjectImpl::ListAll()) {
    v8::Local<v8::Object> wrapper = contents->GetWrapper();
    if (!wrapper.IsEmpty())
      all.push_back(wrapper);
  }
  return all;
}

}  // namespace

v8::Local<v8::FunctionTemplate> ContentsClassTemplate(v8::Isolate* isolate) {
  return GetOrCreateClassTemplate(isolate, &ContentsObjectImpl::kWrapperInfo, &ConstructContents,
                                  &BuildContentsPrototype, GetEmitterObjectTemplate(isolate));
}

void InitializeContentsModule(v8::Local<v8::Object> exports,
                              v8::Local<v8::Value> module,
                              v8::Local<v8::Context> context,
                              void* priv) {
  v8::Isolate* isolate = context->GetIsolate();
  exports
      ->CreateDataProperty(context, v8_helpers::StringToV8(isolate, kContentsTypeName),
                           ContentsClassTemplate(isolate)->GetFunction(context).ToLocalChecked())
      .Check();
  v8_helpers::Dictionary dictionary(isolate, exports);
  SetScriptMethod(dictionary, "fromId", &FromId);
  SetScriptMethod(dictionary, "getAllWebContents", &GetAllContents);
}

void RegisterContentsModules() {
  ProvideBuiltinModule(kContentsModuleName, &InitializeContentsModule);
  ProvideBuiltinModule(kFrameModuleName, &InitializeFrameModule);
  InstallContextMenuFrameGetter();
}

void InstallContextMenuFrameGetter() {
  SetContextMenuFrameGetter(&ContextMenuFrameProperty);
}

}  // namespace brindlex
