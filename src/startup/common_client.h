// CommonClient: the runtime's answers to the engine's content-layer questions that every
// process asks (content/content_client.h): its URL schemes, its built-in document viewer, its
// localised texts and resources. The start-up delegate makes it first of all clients and the
// engine installs it for the process's life.
//
// Schemes: a utility process takes the application's privileged schemes from the scheme-list
// switches (src/common/scheme_list_switches.h) that the main process passed on; every process
// makes the file scheme a service-worker scheme and gives the extension scheme all six
// privileges. Texts and resources come from the shared resource bundle; before the bundle exists
// they are empty.
//
// Ownership: owned by the start-up delegate. Threading: see content_client.h per method.
#ifndef SRC_STARTUP_COMMON_CLIENT_H_
#define SRC_STARTUP_COMMON_CLIENT_H_

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/command_line.h"
#include "engine/content/content_client.h"

namespace brindlex {

// The built-in document viewer as the engine lists it.
inline constexpr char kDocumentViewerPluginPath[] = "internal-document-viewer";
inline constexpr char kDocumentViewerName[] = "Brindlex Document Viewer";
inline constexpr char16_t kDocumentViewerDescription[] = u"Portable Document Format";

class CommonClient : public content::ContentClient {
 public:
  CommonClient();
  CommonClient(const CommonClient&) = delete;
  CommonClient& operator=(const CommonClient&) = delete;
  // CommonClientDestroy.
  ~CommonClient() override;

  // content::ContentClient:
  void AddEmbedderSchemes(Schemes* schemes) override;
  void AddBuiltinPlugins(std::vector<content::ContentPluginInfo>* plugins) override;
  std::u16string CommonClientLocalizedString(int message_id) override;
  std::string_view CommonClientDataResource(int resource_id,
                                            ui::ResourceScaleFactor scale_factor) override;
  std::shared_ptr<const std::vector<uint8_t>> CommonClientDataResourceBytes(
      int resource_id) override;
  const gfx::MultiScaleImage& CommonClientNativeImage(int resource_id) override;
};

// AddEmbedderSchemes() for a process with `command_line`, that is a utility process or not.
void AddEmbedderSchemesFor(const base::CommandLine& command_line,
                           bool is_utility_process,
                           content::ContentClient::Schemes* schemes);

// Appends the schemes of `switch_name`'s value (split at kSchemeListDelimiters, trimmed, empty
// names dropped) to the end of `list`, in their order; nothing for an absent or empty value.
void AppendSchemeListSwitch(const base::CommandLine& command_line,
                            std::string_view switch_name,
                            std::vector<std::string>* list);

// The viewer's entry as AddBuiltinPlugins() appends it.
content::ContentPluginInfo DocumentViewerPluginInfo();

// True when a renderer with `command_line` gets the compact renderer client: it is marked
// sandboxed (switches::kEnableSandbox, src/common/child_process_switches.h, which the main
// process hands to its renderers), or the sandbox is not switched off.
bool ChooseCompactRendererClient(const base::CommandLine& command_line);

}  // namespace brindlex

#endif  // SRC_STARTUP_COMMON_CLIENT_H_
