// WrapperInfo: the identity of one class of script-visible native objects.
//
// Each class keeps one `static constexpr WrapperInfo kWrapperInfo` (or a plain static); its address
// is the key under which the per-isolate caches keep the class's templates, so two classes never
// share a template even when they share a name. The name shows in type errors and as the class
// name that scripts see.
#ifndef ENGINE_V8_WRAPPER_INFO_H_
#define ENGINE_V8_WRAPPER_INFO_H_

namespace v8_helpers {

struct WrapperInfo {
  const char* type_name;
};

}  // namespace v8_helpers

#endif  // ENGINE_V8_WRAPPER_INFO_H_
