// Permission kinds and decisions as scripts give and see them.
//
//   args->Return(PermissionKindToScript(isolate, PermissionType::kGeolocation));  // "geolocation"
//   PermissionStatus status;
//   if (!ScriptToPermissionStatus(isolate, value, &status)) ...  // not a boolean
//
// Each kind has one name; audio and video capture share "media". A number that names no kind
// (0, a retired kind, anything above the last) gives kUnknownPermissionName.
//
// A decision is a script boolean: true grants, false denies. Nothing else converts, so that a
// truthy text or number never grants by accident; the caller decides what a refused value means.
//
// Threading: the script conversions on the isolate's thread, in a handle scope with a context
// entered; PermissionKindName anywhere.
#ifndef SRC_BINDINGS_PERMISSION_CONVERTER_H_
#define SRC_BINDINGS_PERMISSION_CONVERTER_H_

#include <v8.h>

#include <string_view>

#include "engine/content/permission_controller_delegate.h"

namespace brindlex {

inline constexpr std::string_view kUnknownPermissionName = "unknown";

std::string_view PermissionKindName(content::PermissionType kind);
v8::Local<v8::String> PermissionKindToScript(v8::Isolate* isolate, content::PermissionType kind);

// True, with granted or denied in `out`, for a script boolean; false, `out` untouched, otherwise.
bool ScriptToPermissionStatus(v8::Isolate* isolate,
                              v8::Local<v8::Value> value,
                              content::PermissionStatus* out);

}  // namespace brindlex

#endif  // SRC_BINDINGS_PERMISSION_CONVERTER_H_
