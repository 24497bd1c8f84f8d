/*
 * Translates between native pages and their script wrappers through ContentsObjectImpl, and maps
 * option names to stop-find actions through the name table.
 */
#include "src/api/contents_converter.h"

#include "src/api/contents_object_impl.h"

namespace brindlex {

v8::Local<v8::Value> PageContentsToScript(v8::Isolate* isolate, content::PageContents* page) {
  if (!page)
    return v8::Null(isolate);
  v8::Local<v8::Object> wrapper = ContentsObjectImpl::FromOrCreate(isolate, page).wrapper;
  if (wrapper.IsEmpty())
    return v8::Null(isolate);
  return wrapper;
}

bool ScriptToPageContents(v8::Isolate* isolate,
                          v8::Local<v8::Value> value,
                          content::PageContents** out) {
  if (value.IsEmpty())
    return false;
  ContentsObjectImpl* contents = WrappedNativeObjectFromWrapper<ContentsObjectImpl>(isolate, value);
  // A contents object can outlive its page, so unwrapping is not enough: page() is tested too. On
  // either failure `*out` keeps the caller's value.
  if (!contents || !contents->page())
    return false;
  *out = contents->page();
  return true;
}

bool ScriptToContentsOption(v8::Isolate* isolate,
                            v8::Local<v8::Value> value,
                            content::StopFindAction* out) {
  return LookupEnumByName(isolate, value, kStopFindActionNames, out);
}

}  // namespace brindlex
