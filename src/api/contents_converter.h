// Pages as script arguments and results: a page contents and its contents object
// (contents_object_impl.h), and the option that stopping a find in page takes.
//
//   args->Return(PageContentsToScript(isolate, page));    // null for none
//   content::PageContents* page = nullptr;
//   if (!ScriptToPageContents(isolate, value, &page)) ... // not a live contents object
//
// PageContentsToScript makes (and links) the page's contents object when it has none.
// ScriptToPageContents takes only a contents object whose page is still there.
// ScriptToContentsOption reads a stop-find action by one of the names of kStopFindActionNames
// (exact, case-sensitive).
//
// Threading: the main process's UI thread, in a handle scope with a context entered.
#ifndef SRC_API_CONTENTS_CONVERTER_H_
#define SRC_API_CONTENTS_CONVERTER_H_

#include <v8.h>

#include <string_view>

#include "engine/content/find_options.h"
#include "src/bindings/named_value_table.h"

namespace content {
class PageContents;
}

namespace brindlex {

inline constexpr auto kStopFindActionNames = std::to_array<NamedValue<content::StopFindAction>>({
    {"activateSelection", content::StopFindAction::kActivateSelection},
    {"clearSelection", content::StopFindAction::kClearSelection},
    {"keepSelection", content::StopFindAction::kKeepSelection},
});
static_assert(IsSortedByName(kStopFindActionNames));

v8::Local<v8::Value> PageContentsToScript(v8::Isolate* isolate, content::PageContents* page);
bool ScriptToPageContents(v8::Isolate* isolate,
                          v8::Local<v8::Value> value,
                          content::PageContents** out);
bool ScriptToContentsOption(v8::Isolate* isolate,
                            v8::Local<v8::Value> value,
                            content::StopFindAction* out);

}  // namespace brindlex

#endif  // SRC_API_CONTENTS_CONVERTER_H_
