// The `brindlex` executable: every process of an application starts here.
//
// This is where every folder of the runtime meets, so this is where the start-up delegate gets
// the factories of the roles' clients (startup_client_factories.h). TODO: the renderer clients of
// their own (both renderer roles get the base client meanwhile).
#include <memory>

#include "engine/base/at_exit.h"
#include "engine/content/content_renderer_client.h"
#include "src/api/application_module.h"
#include "src/api/application_platform.h"
#include "src/api/command_line_module.h"
#include "src/api/contents_ipc_dispatch.h"
#include "src/api/contents_module.h"
#include "src/api/crash_reporter_module.h"
#include "src/api/desktop_modules.h"
#include "src/api/environment_module.h"
#include "src/api/guest_manager_module.h"
#include "src/api/image_module.h"
#include "src/api/message_port_module.h"
#include "src/api/network_utilities_module.h"
#include "src/api/page_window_object.h"
#include "src/api/power_save_blocker_object.h"
#include "src/api/protocol_module.h"
#include "src/api/screen_object.h"
#include "src/api/script_view.h"
#include "src/api/session_module.h"
#include "src/api/session_permissions_module.h"
#include "src/api/testing/display_changes.h"
#include "src/api/testing/page_window_testing.h"
#include "src/api/testing/wake_lock_log.h"
#include "src/api/testing/world_scripts.h"
#include "src/api/tracing_module.h"
#include "src/api/tray_object_win.h"
#include "src/api/utility_process_object.h"
#include "src/api/utility_process_registry.h"
#include "src/api/window_module.h"
#include "src/app/page_services_link.h"
#include "src/app/process_entry.h"
#include "src/app/process_start.h"
#include "src/app/startup_client_factories.h"
#include "src/browser/browser_startup_stages.h"
#include "src/browser/embedder_browser_client.h"
#include "src/browser/feature_setup.h"
#include "src/browser/gpu_client.h"
#include "src/platform_win/about_panel.h"
#include "src/platform_win/application_identity.h"
#include "src/platform_win/dialog_module.h"
#include "src/platform_win/dialog_runners.h"
#include "src/platform_win/emoji_panel.h"
#include "src/platform_win/jump_list.h"
#include "src/platform_win/login_items.h"
#include "src/platform_win/notification_area_icon.h"
#include "src/platform_win/protocol_clients.h"
#include "src/platform_win/recent_documents.h"
#include "src/platform_win/relauncher.h"
#include "src/platform_win/shell_module.h"
#include "src/platform_win/testing/desktop_testing.h"
#include "src/platform_win/testing/injected_window_messages.h"
#include "src/platform_win/testing/script_answered_dialogs.h"
#include "src/platform_win/views_menu_object.h"
#include "src/platform_win/windows_toast.h"
#include "src/renderer/full_renderer_client.h"
#include "src/renderer/renderer_client_base.h"
#include "src/renderer/renderer_modules.h"
#include "src/ui/toolkit_delegate.h"
#include "src/utility/utility_process_client.h"

namespace {

brindlex::StartupClientFactories ClientFactories() {
  brindlex::StartupClientFactories factories;
  factories.main_process_client = [] {
    // Only the main process of an application has the application module: the plain script
    // runtime, which also runs as a main process, has no application to drive. The client is made
    // before the process's built-in modules are registered.
    brindlex::RegisterApplicationModule();
    brindlex::RegisterMessagePortModule();
    brindlex::RegisterCrashReporterModule();
    brindlex::RegisterTracingModule();
    brindlex::RegisterSessionPermissionsModule();
    brindlex::RegisterSessionModule();
    brindlex::RegisterProtocolModule();
    brindlex::RegisterContentsMessageDispatch();
    brindlex::RegisterPlatformDialogRunners();
    brindlex::RegisterDialogModule();
    brindlex::RegisterMenuModule(&brindlex::ViewsMenuObject::Create);
    brindlex::RegisterTrayModule(&brindlex::CreateNotificationAreaIcon);
    brindlex::testing::InstallScriptAnsweredDialogsIfAsked();
    brindlex::testing::InstallWorldScriptsIfAsked();
    brindlex::testing::InstallInjectedWindowMessagesIfAsked();
    brindlex::testing::InstallDisplayChangesIfAsked();
    brindlex::testing::InstallPageWindowTestingIfAsked();
    brindlex::testing::InstallWakeLockLogIfAsked();
    brindlex::RegisterContentsModules();
    brindlex::RegisterGuestManagerModule();
    brindlex::RegisterWindowModule();
    brindlex::RegisterPageWindowModule();
    brindlex::RegisterViewModules();
    brindlex::SetToolkitDelegateFactory(&brindlex::CreateToolkitDelegate);
    brindlex::RegisterUtilityProcessModule();
    brindlex::RegisterScreenModule();
    brindlex::RegisterPowerSaveBlockerModule();
    brindlex::RegisterDesktopModules();
    brindlex::testing::InstallDesktopTestingIfAsked();
    auto client = std::make_unique<brindlex::EmbedderBrowserClient>();
    client->SetPageServicesLink(brindlex::PageServicesLinkGet());
    client->SetNotificationPresenterFactory(&brindlex::CreateToastPresenter);
    client->SetUtilityProcessesEndReporter(
        base::BindRepeating([] { brindlex::HandleEveryUtilityProcessExit(0); }));
    return client;
  };
  factories.build_feature_list = &brindlex::FeatureListSwitchesBuild;
  factories.gpu_client = [] { return std::make_unique<brindlex::GpuClient>(); };
  // A renderer without the sandbox may give its pages Node; a sandboxed one never does.
  factories.full_renderer_client = [] {
    brindlex::RegisterRendererModules();
    return std::make_unique<brindlex::FullRendererClient>();
  };
  factories.compact_renderer_client = [] {
    brindlex::RegisterRendererModules();
    return std::make_unique<brindlex::RendererClientBase>();
  };
  factories.utility_client = [] {
    brindlex::RegisterUtilityModules();
    return std::make_unique<brindlex::UtilityProcessClient>();
  };
  factories.relauncher_main = [](const content::MainFunctionParams&) {
    return brindlex::RelaunchHelperMain();
  };
  return factories;
}

}  // namespace

int main(int argc, char** argv) {
  brindlex::FillClosedStandardDescriptors();
  argv = brindlex::TakeOverArgumentMemory(argc, argv);
  // Every role's process-wide objects are torn down here, when main() returns.
  base::AtExitManager exit_manager;
  // Every process, the plain script runtime's included, has the image module; every process with
  // a script runtime the command-line and environment modules; the main and utility processes the
  // network utilities (each table says where a module is registered).
  brindlex::RegisterImageModule();
  brindlex::RegisterCommandLineModule();
  brindlex::RegisterEnvironmentModule();
  brindlex::RegisterNetworkUtilitiesModule();
  brindlex::RegisterCommonDesktopModules();
  brindlex::RegisterShellModule();
  brindlex::ApplicationPlatform platform;
  platform.preferred_languages = &brindlex::GetPreferredLanguages;
  platform.set_app_user_model_id = &brindlex::SetApplicationUserModelId;
  platform.relaunch = &brindlex::RelaunchApplicationUtf8;
  platform.set_about_panel_options = &brindlex::SetAboutPanelOptions;
  platform.show_about_panel = &brindlex::ShowAboutPanel;
  platform.add_recent_document = &brindlex::AddToRecentDocuments;
  platform.clear_recent_documents = &brindlex::ClearRecentDocumentList;
  platform.set_protocol_client = &brindlex::SetProtocolClient;
  platform.is_protocol_client = &brindlex::IsProtocolClient;
  platform.remove_protocol_client = &brindlex::RemoveProtocolClient;
  platform.protocol_application = &brindlex::GetProtocolApplication;
  platform.read_login_item_settings = &brindlex::ReadStartupRegistration;
  platform.apply_login_item_settings = &brindlex::ApplyStartupRegistration;
  platform.emoji_panel_supported = &brindlex::EmojiPanelAvailable;
  platform.show_emoji_panel = &brindlex::OpenEmojiPanel;
  platform.set_user_tasks = &brindlex::ReplaceUserTasks;
  platform.read_jump_list = &brindlex::ReadJumpListSettings;
  platform.replace_jump_list = &brindlex::ReplaceJumpList;
  platform.delete_jump_list = &brindlex::DeleteJumpList;
  brindlex::SetApplicationPlatform(platform);
  return brindlex::ProcessEntry(argc, argv, ClientFactories());
}
