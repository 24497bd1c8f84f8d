/*
 * Answers the engine's questions about URL schemes, built-in plugins, texts and resources. The
 * scheme answer looks up the process's command line and role and passes them to
 * AddEmbedderSchemesFor(), which works on its arguments alone and so can be run for either kind of
 * process. The resource answers ask for the shared bundle at each call and keep no pointer to it,
 * so they turn from empty to real data once the bundle is loaded. Scheme and plugin answers append
 * to the caller's lists and leave earlier entries in place.
 */
#include "src/startup/common_client.h"

#include <utility>

#include "engine/base/string_split.h"
#include "engine/content/content_plugin_info.h"
#include "engine/content/content_switches.h"
#include "engine/content/url_schemes.h"
#include "engine/ui/resource_bundle.h"
#include "engine/url/url.h"
#include "src/common/child_process_switches.h"
#include "src/common/process_role.h"
#include "src/common/scheme_list_switches.h"

namespace brindlex {

namespace {

// length() counts without the terminator: the three words have 8, 8 and 6 characters, which with
// two spaces makes 24.
static_assert(std::char_traits<char16_t>::length(kDocumentViewerDescription) == 24);

// The shared bundle, or null before it exists (the main process loads it in its start-up
// stages; texts asked for earlier read as empty).
ui::ResourceBundle* SharedResourceBundle() {
  return ui::ResourceBundle::HasSharedInstance() ? &ui::ResourceBundle::GetSharedInstance()
                                                 : nullptr;
}

}  // namespace

CommonClient::CommonClient() = default;
CommonClient::~CommonClient() = default;

void CommonClient::AddEmbedderSchemes(Schemes* schemes) {
  AddEmbedderSchemesFor(*base::CommandLine::ForCurrentProcess(), IsUtilityProcess(), schemes);
}

void CommonClient::AddBuiltinPlugins(std::vector<content::ContentPluginInfo>* plugins) {
  plugins->push_back(DocumentViewerPluginInfo());
}

std::u16string CommonClient::CommonClientLocalizedString(int message_id) {
  ui::ResourceBundle* bundle = SharedResourceBundle();
  return bundle ? bundle->GetLocalizedString(message_id) : std::u16string();
}

std::string_view CommonClient::CommonClientDataResource(int resource_id,
                                                        ui::ResourceScaleFactor scale_factor) {
  ui::ResourceBundle* bundle = SharedResourceBundle();
  return bundle ? bundle->GetRawDataResourceForScale(resource_id, scale_factor)
                : std::string_view();
}

// Null, not an empty vector, stands for a missing bundle, so a caller must test the pointer before
// reading through it.
std::shared_ptr<const std::vector<uint8_t>> CommonClient::CommonClientDataResourceBytes(
    int resource_id) {
  ui::ResourceBundle* bundle = SharedResourceBundle();
  return bundle ? bundle->LoadDataResourceBytes(resource_id) : nullptr;
}

// The result is a reference, so an empty image made here would dangle; without a bundle the base
// class's answer is passed on instead.
const gfx::MultiScaleImage& CommonClient::CommonClientNativeImage(int resource_id) {
  ui::ResourceBundle* bundle = SharedResourceBundle();
  return bundle ? bundle->GetNativeImageNamed(resource_id)
                : content::ContentClient::CommonClientNativeImage(resource_id);
}

void AddEmbedderSchemesFor(const base::CommandLine& command_line,
                           bool is_utility_process,
                           content::ContentClient::Schemes* schemes) {
  // The main process and renderers get the application's schemes by other means; a utility
  // process has only the switches the main process passed on.
  if (is_utility_process) {
    AppendSchemeListSwitch(command_line, switches::kServiceWorkerSchemes,
                           &schemes->service_worker_schemes);
    AppendSchemeListSwitch(command_line, switches::kStandardSchemes, &schemes->standard_schemes);
    AppendSchemeListSwitch(command_line, switches::kSecureSchemes, &schemes->secure_schemes);
    AppendSchemeListSwitch(command_line, switches::kCspBypassingSchemes,
                           &schemes->csp_bypassing_schemes);
    AppendSchemeListSwitch(command_line, switches::kCorsEnabledSchemes,
                           &schemes->cors_enabled_schemes);
  }
  // Added after the switch lists and before the extension scheme: with "sw1,sw2" a utility process
  // ends up with sw1, sw2, file and the extension scheme, in that order.
  schemes->service_worker_schemes.emplace_back(url::kFileScheme);

  const std::string extension_scheme(kExtensionScheme);
  for (std::vector<std::string>* list :
       {&schemes->standard_schemes, &schemes->savable_schemes, &schemes->secure_schemes,
        &schemes->service_worker_schemes, &schemes->cors_enabled_schemes,
        &schemes->csp_bypassing_schemes}) {
    list->push_back(extension_scheme);
  }
}

void AppendSchemeListSwitch(const base::CommandLine& command_line,
                            std::string_view switch_name,
                            std::vector<std::string>* list) {
  // A value with non-ASCII characters reads as empty here, so one such name drops the whole list,
  // its ASCII names included.
  const std::string value = command_line.GetSwitchValueASCII(switch_name);
  if (value.empty())
    return;
  // " app , ,,  other ," becomes app and other; a name given twice stays twice.
  std::vector<std::string> schemes = base::SplitString(
      value, kSchemeListDelimiters, base::TRIM_WHITESPACE, base::SPLIT_WANT_NONEMPTY);
  list->reserve(list->size() + schemes.size());
  for (std::string& scheme : schemes)
    list->push_back(std::move(scheme));
}

content::ContentPluginInfo DocumentViewerPluginInfo() {
  content::PluginMimeType mime_type;
  mime_type.mime_type = content::kPdfMimeType;
  mime_type.file_extensions = {content::kPdfFileExtension};
  mime_type.description = kDocumentViewerDescription;

  content::ContentPluginInfo info;
  info.is_internal = true;
  info.is_out_of_process = true;
  info.path = base::FilePath(kDocumentViewerPluginPath);
  info.name = kDocumentViewerName;
  info.description = kDocumentViewerDescription;
  info.mime_types = {std::move(mime_type)};
  return info;
}

// The sandbox mark wins over the switched-off sandbox: with both switches the answer is true, and
// it is false just when the sandbox is off and the mark is absent.
bool ChooseCompactRendererClient(const base::CommandLine& command_line) {
  return command_line.HasSwitch(switches::kEnableSandbox) ||
         !command_line.HasSwitch(content::switches::kNoSandbox);
}

}  // namespace brindlex
