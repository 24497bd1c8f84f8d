// Context-menu details and referrers as scripts see them.
//
//   ScriptDictionary details(isolate, ContextMenuParamsToScript(isolate, params));
//   contents->Emit("context-menu", details);
//
// The details object (docs/api/context-menu.md) describes what was clicked: position, link,
// media, selection, spelling, form field and editing state, with its keys in a fixed order. Its
// "frame" key is the frame's script object, looked up only when read and null once the frame is
// gone; the frame module provides that lookup through SetContextMenuFrameGetter(), and until it
// does the details have no "frame".
//
// Referrers are {url, policy}, the policy one of the eight tokens of the W3C Referrer Policy
// ("no-referrer", …, "unsafe-url"). The script-to-native converters never throw.
//
// Threading: main thread of the main process, in a handle scope with a context entered.
#ifndef SRC_BINDINGS_CONTEXT_MENU_CONVERTER_H_
#define SRC_BINDINGS_CONTEXT_MENU_CONVERTER_H_

#include <v8.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/content/context_menu_params.h"
#include "engine/content/navigation_entry.h"
#include "engine/content/referrer_policy.h"
#include "src/bindings/script_dictionary.h"

namespace brindlex {

// Defines `key` on `details` as a lazily computed, non-enumerable property that gives the
// script object of `frame` (or null once it is gone).
using ContextMenuFrameGetter = void (*)(const ScriptDictionary& details,
                                        std::string_view key,
                                        content::FrameHost* frame);
// Installs the frame module's getter (null removes it). Main thread.
void SetContextMenuFrameGetter(ContextMenuFrameGetter getter);

v8::Local<v8::Object> ContextMenuParamsToScript(v8::Isolate* isolate,
                                                const content::ContextMenuParams& params);

v8::Local<v8::String> MediaTypeToScript(v8::Isolate* isolate,
                                        content::ContextMenuParams::MediaType type);
v8::Local<v8::Object> MediaFlagsToScript(v8::Isolate* isolate, int32_t media_flags);
// The paste entry is true only when the paste bit is set and the clipboard of the calling thread
// holds something; the clipboard is not asked otherwise.
v8::Local<v8::Object> EditFlagsToScript(v8::Isolate* isolate, int32_t edit_flags);
v8::Local<v8::String> FormControlTypeToScript(v8::Isolate* isolate,
                                              std::optional<int32_t> form_control_type);
// "password", "plainText", "other" or "none", from the form-control type.
std::string_view InputFieldTypeText(std::optional<int32_t> form_control_type);
v8::Local<v8::String> MenuSourceTypeToScript(v8::Isolate* isolate,
                                             content::ContextMenuParams::SourceType type);
// Case-sensitive: "mouse" converts, "Mouse" does not.
bool ScriptToMenuSourceType(v8::Isolate* isolate,
                            v8::Local<v8::Value> value,
                            content::ContextMenuParams::SourceType* out);

v8::Local<v8::String> ReferrerPolicyToScript(v8::Isolate* isolate, int32_t policy);
bool ScriptToReferrerPolicy(v8::Isolate* isolate, v8::Local<v8::Value> value, int32_t* policy);
v8::Local<v8::Object> ReferrerToScript(v8::Isolate* isolate, const content::Referrer& referrer);
bool ScriptToReferrer(v8::Isolate* isolate, v8::Local<v8::Value> value, content::Referrer* out);

}  // namespace brindlex

#endif  // SRC_BINDINGS_CONTEXT_MENU_CONVERTER_H_
