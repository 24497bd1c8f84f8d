/*
 * Script functions here act straight on the process's one base::CommandLine. The module keeps no
 * copy, so a lookup sees at once what an earlier append or removal did. AppendSwitch alone walks
 * its arguments itself, because its second one is optional and is read according to the switch's
 * name.
 */
#include "src/api/command_line_module.h"

#include <string>

#include "engine/base/command_line.h"
#include "engine/base/file_path.h"
#include "engine/base/string_util.h"
#include "engine/v8/arguments.h"
#include "engine/v8/dictionary.h"
#include "src/bindings/file_path_converter.h"
#include "src/bindings/script_error_thrower.h"
#include "src/bindings/script_method.h"
#include "src/startup/builtin_modules.h"

namespace brindlex {

namespace {

base::CommandLine& ProcessCommandLine() {
  return *base::CommandLine::ForCurrentProcess();
}

// The size test keeps the subtraction from wrapping on names shorter than the suffix: "path" (4)
// is refused, while "Cache-PATH" (10) is cut at 5 and its "-PATH" matches. The network-log name
// has to match exactly, case included.
bool TakesPathValue(std::string_view name) {
  return name == kNetLogSwitch ||
         (name.size() >= kPathSwitchSuffix.size() &&
          base::EqualsCaseInsensitiveASCII(name.substr(name.size() - kPathSwitchSuffix.size()),
                                           kPathSwitchSuffix));
}

bool HasSwitch(const std::string& name) {
  return ProcessCommandLine().HasSwitch(name);
}

std::string GetSwitchValue(const std::string& name) {
  return ProcessCommandLine().GetSwitchValueNative(name);
}

// (name, value?): see the header for how the value is read.
void AppendSwitch(v8_helpers::Arguments* arguments) {
  std::string name;
  if (!arguments->GetNext(&name)) {
    arguments->ThrowError();
    return;
  }
  if (!base::CommandLine::IsValidSwitchName(name)) {
    ScriptErrorThrower(arguments->isolate()).ThrowTypeError(kInvalidSwitchNameError);
    return;
  }
  // Peeking leaves the cursor in place, so the value can be tested before it is consumed; the
  // handle is empty when there is no second argument.
  v8::Local<v8::Value> next = arguments->PeekNext();
  if (TakesPathValue(name)) {
    base::FilePath path;
    if (!next.IsEmpty()) {
      FilePathFromValue(arguments->isolate(), next, &path);
      // The conversion read the peeked value, not the cursor, which is therefore moved on by hand.
      arguments->Skip();
    }
    ProcessCommandLine().AppendSwitchPath(name, path);
    return;
  }
  std::string value;
  // A value that is not a string, such as the number 8315, fails this test and the switch is added
  // bare; an empty string passes and takes the valued form.
  if (!next.IsEmpty() && next->IsString() && arguments->GetNext(&value)) {
    ProcessCommandLine().AppendSwitchNative(name, value);
    return;
  }
  ProcessCommandLine().AppendSwitch(name);
}

void RemoveSwitch(const std::string& name) {
  ProcessCommandLine().RemoveSwitch(name);
}

void AppendArgument(const std::string& argument) {
  ProcessCommandLine().AppendArg(argument);
}

}  // namespace

void InitializeCommandLineModule(v8::Local<v8::Object> exports,
                                 v8::Local<v8::Value> module,
                                 v8::Local<v8::Context> context,
                                 void* priv) {
  const v8_helpers::Dictionary target(context->GetIsolate(), exports);
  SetScriptMethod(target, kHasSwitchFunction, &HasSwitch);
  SetScriptMethod(target, kGetSwitchValueFunction, &GetSwitchValue);
  SetScriptMethod(target, kAppendSwitchFunction, &AppendSwitch);
  SetScriptMethod(target, kRemoveSwitchFunction, &RemoveSwitch);
  SetScriptMethod(target, kAppendArgumentFunction, &AppendArgument);
}

void RegisterCommandLineModule() {
  ProvideBuiltinModule(kCommandLineModuleName, &InitializeCommandLineModule);
}

}  // namespace brindlex
