/*
 * Hands preload modules inside archives from Node's option parsing over to the runtime.
 * ArchivePreloadDeferral scans the options variable and then the command line with the same
 * scanner and one shared list, so a module taken from the variable also makes the command line's
 * preloads follow it. The list then replaces a process-wide one, which
 * LoadDeferredPreloadModules() passes to Node's own preload function in each environment. The
 * deferral has to be constructed before Node reads its options.
 */
#include "src/startup/archive_preload_modules.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/base/file_path.h"
#include "engine/base/files.h"
#include "engine/base/logging.h"
#include "engine/v8/converter.h"
#include "src/archive/archive_path.h"
#include "src/startup/node_options.h"

namespace brindlex {

namespace {

// Node's options (as this Node version has them) whose value may be the next argument. Sorted.
constexpr auto kNodeOptionsWithValues = std::to_array<std::string_view>({
    "--conditions",
    "--cpu-prof-dir",
    "--cpu-prof-interval",
    "--cpu-prof-name",
    "--debug-port",
    "--diagnostic-dir",
    "--disable-proto",
    "--dns-result-order",
    "--es-module-specifier-resolution",
    "--eval",
    "--experimental-loader",
    "--experimental-policy",
    "--experimental-specifier-resolution",
    "--heap-prof-dir",
    "--heap-prof-interval",
    "--heap-prof-name",
    "--heapsnapshot-near-heap-limit",
    "--heapsnapshot-signal",
    "--icu-data-dir",
    "--import",
    "--input-type",
    "--inspect-port",
    "--loader",
    "--max-http-header-size",
    "--openssl-config",
    "--policy-integrity",
    "--print",
    "--redirect-warnings",
    "--report-dir",
    "--report-directory",
    "--report-filename",
    "--report-signal",
    "--require",
    "--secure-heap",
    "--secure-heap-min",
    "--test-name-pattern",
    "--test-reporter",
    "--test-reporter-destination",
    "--title",
    "--tls-cipher-list",
    "--tls-keylog",
    "--trace-event-categories",
    "--trace-event-file-pattern",
    "--unhandled-rejections",
    "--use-largepages",
    "--v8-pool-size",
});
// Their one-letter aliases. Sorted.
constexpr auto kNodeAliasesWithValues = std::to_array<std::string_view>({"-C", "-e", "-p", "-r"});
// Checks at compile time the order that the tables' comments promise: an entry added out of place
// stops the build.
static_assert(std::is_sorted(kNodeOptionsWithValues.begin(), kNodeOptionsWithValues.end()));
static_assert(std::is_sorted(kNodeAliasesWithValues.begin(), kNodeAliasesWithValues.end()));

constexpr std::string_view kCommonJsLoaderModule = "internal/modules/cjs/loader";
constexpr std::string_view kPreloadFunction = "_preloadModules";

bool IsPreloadOption(std::string_view name) {
  return name == kNodeRequireOption || name == kNodeRequireAlias;
}

// An argument with "=" carries its own value: "--require=/a.js" is one word, while "--require"
// claims the word after it.
bool TakesSeparateValue(std::string_view argument) {
  if (argument.find('=') != std::string_view::npos)
    return false;
  return IsOptionIn(kNodeOptionsWithValues, argument) ||
         IsOptionIn(kNodeAliasesWithValues, argument);
}

// Has no lock: the ArchivePreloadDeferral constructor replaces the list, and the other users here
// only read it.
std::vector<std::string>& DeferredModules() {
  // Read by environments until the process ends.
  static std::vector<std::string>* const modules = new std::vector<std::string>;
  return *modules;
}

// Takes the preload options from `words`, from `begin` on; on the `command_line`, the options
// end at the first word that is not one.
void TakePreloadOptions(std::vector<std::string>* words,
                        size_t begin,
                        bool command_line,
                        std::vector<std::string>* modules) {
  size_t index = begin;
  while (index < words->size()) {
    const std::string& word = (*words)[index];
    // An empty word or a lone "-" counts as the script too. Words of the variable skip this test.
    if (command_line && (word.size() <= 1 || word[0] != '-' || word == kEndOfOptions))
      return;
    const std::string_view name = NodeOptionName(word);
    const bool separate_value = TakesSeparateValue(word);
    // The value is missing, so the option is left for Node to judge. This also keeps the reads of
    // index + 1 below in range.
    if (separate_value && index + 1 >= words->size())
      return;
    // Steps over the value together with its option, so that in "--title -r" the "-r" is not taken
    // for a preload option.
    if (!IsPreloadOption(name)) {
      index += separate_value ? 2 : 1;
      continue;
    }
    // An attached value starts after the name and the "=": for "--require=/a.js" that is position
    // 9 + 1 = 10. The request is a copy because the erase below invalidates `word`.
    const std::string request = separate_value ? (*words)[index + 1] : word.substr(name.size() + 1);
    // The archive test decides only while the list is empty. After the first module taken, in this
    // scan or an earlier one with the same list, the request's location no longer matters.
    if (modules->empty() && !IsRequestInsideArchive(request)) {
      index += separate_value ? 2 : 1;
      continue;
    }
    modules->push_back(request);
    // The index stays put, since the next word has moved into its place: taking "-r" and its value
    // at 1 from {"brindlex", "-r", "/opt/app.vesk/p.js", "app.js"} leaves "app.js" at 1.
    words->erase(words->begin() + static_cast<std::ptrdiff_t>(index),
                 words->begin() + static_cast<std::ptrdiff_t>(index + (separate_value ? 2 : 1)));
  }
}

}  // namespace

bool IsRequestInsideArchive(std::string_view request) {
  if (request.empty())
    return false;
  base::FilePath path(request);
  // A package name is handled as a relative path as well, so "some-package" is tested as a folder
  // entry of the working folder.
  if (!path.IsAbsolute()) {
    base::FilePath working_folder;
    if (!base::GetCurrentDirectory(&working_folder))
      return false;
    path = working_folder.Append(path);
  }
  // The two halves are not used; only whether the path can be split matters.
  base::FilePath archive_path;
  base::FilePath inner_path;
  return SplitArchivePath(path, &archive_path, &inner_path, /*allow_archive_itself=*/true);
}

void TakeArchivePreloadModulesFromCommandLine(std::vector<std::string>* arguments,
                                              std::vector<std::string>* modules) {
  // Starts after the program's name, which would otherwise end the scan as the first word that is
  // not an option.
  TakePreloadOptions(arguments, /*begin=*/1, /*command_line=*/true, modules);
}

void TakeArchivePreloadModulesFromVariableWords(std::vector<std::string>* words,
                                                std::vector<std::string>* modules) {
  TakePreloadOptions(words, /*begin=*/0, /*command_line=*/false, modules);
}

ArchivePreloadDeferral::ArchivePreloadDeferral(base::Environment* environment,
                                               std::vector<std::string>* arguments)
    : environment_(environment) {
  std::vector<std::string> modules;
  std::string value;
  std::vector<std::string> words;
  if (environment_->GetVar(kNodeOptionsVariable, &value) &&
      SplitNodeOptionsVariable(value, &words)) {
    TakeArchivePreloadModulesFromVariableWords(&words, &modules);
    // The variable is rewritten only if a module was taken from it. Otherwise `variable_before_`
    // stays empty, which tells the destructor to leave the variable alone.
    if (!modules.empty()) {
      variable_before_ = value;
      environment_->SetVar(kNodeOptionsVariable, JoinNodeOptionsWords(words));
    }
  }
  if (arguments)
    TakeArchivePreloadModulesFromCommandLine(arguments, &modules);
  // Replaces the list even when nothing was taken, so a new deferral drops the modules of an
  // earlier one.
  DeferredModules() = std::move(modules);
}

ArchivePreloadDeferral::~ArchivePreloadDeferral() {
  // Only the variable is put back; words taken from the command line stay out of `arguments`.
  if (variable_before_)
    environment_->SetVar(kNodeOptionsVariable, *variable_before_);
}

const std::vector<std::string>& DeferredPreloadModules() {
  return DeferredModules();
}

bool LoadDeferredPreloadModules(v8::Local<v8::Context> context, v8::Local<v8::Function> require) {
  const std::vector<std::string>& modules = DeferredPreloadModules();
  if (modules.empty())
    return true;
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Value> argv[] = {v8_helpers::StringToV8(isolate, kCommonJsLoaderModule)};
  v8::Local<v8::Value> loader;
  v8::Local<v8::Value> module_class;
  v8::Local<v8::Value> preload;
  // Walks from the loader module to its Module class and on to the preload function, checking each
  // value's type before it is used, because these are Node internals without a stable interface.
  if (!require->Call(context, v8::Undefined(isolate), 1, argv).ToLocal(&loader) ||
      !loader->IsObject() ||
      !loader.As<v8::Object>()
           ->Get(context, v8_helpers::StringToV8(isolate, "Module"))
           .ToLocal(&module_class) ||
      !module_class->IsObject() ||
      !module_class.As<v8::Object>()
           ->Get(context, v8_helpers::StringToV8(isolate, kPreloadFunction))
           .ToLocal(&preload) ||
      !preload->IsFunction()) {
    LOG(ERROR) << "this Node version preloads modules elsewhere; cannot load " << modules.front();
    return true;
  }
  std::vector<v8::Local<v8::Value>> requests;
  for (const std::string& module : modules)
    requests.push_back(v8_helpers::StringToV8(isolate, module));
  v8::Local<v8::Value> list[] = {v8::Array::New(isolate, requests.data(), requests.size())};
  // The function gets Module as its receiver and all requests in one array, which keeps their
  // order. An empty result means that a call threw.
  return !preload.As<v8::Function>()->Call(context, module_class, 1, list).IsEmpty();
}

}  // namespace brindlex
