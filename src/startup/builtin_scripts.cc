#include "src/startup/builtin_scripts.h"

#include "engine/base/logging.h"
#include "engine/v8/converter.h"

namespace brindlex {

namespace {

// The script's bytes stay where they are: the engine reads them from the executable's data for
// as long as it needs them.
class BuiltinScriptResource final : public v8::String::ExternalOneByteStringResource {
 public:
  explicit BuiltinScriptResource(std::string_view source) : source_(source) {}

  const char* data() const override { return source_.data(); }
  size_t length() const override { return source_.size(); }

 private:
  const std::string_view source_;
};

}  // namespace

std::span<const BuiltinScriptSource> BuiltinScripts() {
  return {internal::kBuiltinScriptSources, internal::kBuiltinScriptSourceCount};
}

std::optional<std::string_view> FindBuiltinScript(std::string_view id) {
  for (const BuiltinScriptSource& script : BuiltinScripts()) {
    if (script.id == id)
      return script.source;
  }
  return std::nullopt;
}

v8::MaybeLocal<v8::Function> CompileBuiltinScript(v8::Local<v8::Context> context,
                                                  std::string_view id,
                                                  std::span<v8::Local<v8::String>> parameters) {
  const std::optional<std::string_view> source = FindBuiltinScript(id);
  if (!source)
    return {};
  v8::Isolate* isolate = context->GetIsolate();
  // Once the string exists the engine owns the resource and deletes it with the string.
  auto* resource = new BuiltinScriptResource(*source);
  v8::Local<v8::String> source_text;
  if (!v8::String::NewExternalOneByte(isolate, resource).ToLocal(&source_text)) {
    delete resource;
    return {};
  }
  v8::ScriptOrigin origin(isolate, v8_helpers::StringToV8(isolate, id));
  v8::ScriptCompiler::Source script_source(source_text, origin);
  return v8::ScriptCompiler::CompileFunction(context, &script_source, parameters.size(),
                                             parameters.data(), 0, nullptr);
}

}  // namespace brindlex
