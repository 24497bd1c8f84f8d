/*
 * Turns a script's options into the settings record of one page and copies that record into the
 * engine's preferences. Create builds a record, merges the options into it and hands it to the
 * page as user data under the address of a private key; GetPageWebSettings looks it up by the same
 * address. ApplyPageWebSettings reads the record through its getters, so a later Merge reaches the
 * engine's preferences only when the record is applied again.
 */
#include "src/services/page_web_settings.h"

#include <memory>
#include <string>
#include <utility>

#include "engine/content/page_contents.h"
#include "src/bindings/value_converter.h"
#include "src/startup/color_text.h"

namespace brindlex {

namespace {

// The user-data key: its address.
const char kPageWebSettingsKey = 0;

}  // namespace

// static
PageWebSettings* PageWebSettings::Create(content::PageContents* page,
                                         const ScriptDictionary& options) {
  auto settings = std::unique_ptr<PageWebSettings>(new PageWebSettings(page));
  PageWebSettings* raw = settings.get();
  raw->Merge(options);
  // Replaces the record of an earlier Create and destroys it, so a pointer kept from before must
  // be fetched again.
  page->SetUserData(&kPageWebSettingsKey, std::move(settings));
  return raw;
}

PageWebSettings::PageWebSettings(content::PageContents* page) : page_(page) {}

PageWebSettings::~PageWebSettings() = default;

// These values must agree with the initialisers in the class, so a new field needs its default in
// both places. last_applied_ is left alone; Merge overwrites it.
void PageWebSettings::Reset() {
  offscreen_ = false;
  background_color_.reset();
  subframe_messaging_ = false;
  fullscreen_keeps_window_ = false;
  report_preferred_size_ = false;
  ignore_menu_shortcuts_ = false;
  web_security_ = true;
  file_access_from_files_ = false;
  clipboard_access_ = false;
  new_windows_disabled_ = false;
  disable_dialogs_ = false;
  safe_dialogs_ = false;
  dialog_suppression_message_.reset();
  context_isolation_ = false;
  node_integration_ = false;
  node_integration_in_worker_ = false;
  sandbox_.reset();
  preload_.clear();
}

void PageWebSettings::Merge(const ScriptDictionary& options) {
  Reset();
  base::Value::Dict applied;
  // With no object the dictionary stays empty, and last_applied_ then holds an empty dictionary,
  // not the nullopt that stands for no Merge yet.
  if (!options.GetHandle().IsEmpty())
    ScriptToNativeDictionary(options.isolate(), options.GetHandle(), &applied);
  last_applied_ = std::move(applied);
  // Get leaves its target untouched when the key is absent or does not convert, so the default
  // from Reset stands.
  options.Get(kWebSettingsOffscreenKey, &offscreen_);
  options.Get(kWebSettingsSubframeMessagingKey, &subframe_messaging_);
  options.Get(kWebSettingsFullscreenKeepsWindowKey, &fullscreen_keeps_window_);
  options.Get(kWebSettingsPreferredSizeKey, &report_preferred_size_);
  options.Get(kWebSettingsIgnoreMenuShortcutsKey, &ignore_menu_shortcuts_);
  options.Get(kWebSettingsWebSecurityKey, &web_security_);
  options.Get(kWebSettingsFileAccessKey, &file_access_from_files_);
  options.Get(kWebSettingsClipboardAccessKey, &clipboard_access_);
  options.Get(kWebSettingsDisableNewWindowsKey, &new_windows_disabled_);
  options.Get(kWebSettingsDisableDialogsKey, &disable_dialogs_);
  options.Get(kWebSettingsSafeDialogsKey, &safe_dialogs_);
  std::string suppression_message;
  if (options.Get(kWebSettingsSafeDialogsMessageKey, &suppression_message))
    dialog_suppression_message_ = std::move(suppression_message);
  options.Get(kWebSettingsContextIsolationKey, &context_isolation_);
  options.Get(kWebSettingsNodeIntegrationKey, &node_integration_);
  options.Get(kWebSettingsNodeIntegrationInWorkerKey, &node_integration_in_worker_);
  // Read through a local so that an absent key leaves sandbox_ empty and sandboxed() falls back to
  // the Node settings; an explicit false is stored as false.
  bool sandbox = false;
  if (options.Get(kWebSettingsSandboxKey, &sandbox))
    sandbox_ = sandbox;
  options.Get(kWebSettingsPreloadKey, &preload_);
  bool transparent = false;
  if (options.Get(kWebSettingsTransparentKey, &transparent) && transparent)
    background_color_ = 0;
  // Read after transparency so that a colour text wins: transparent with '#ff0000' gives
  // 0xFFFF0000, not 0.
  std::string color_text;
  if (options.Get(kWebSettingsBackgroundColorKey, &color_text))
    background_color_ = ParseHexColor(color_text);
}

PageWebSettings* GetPageWebSettings(content::PageContents* page) {
  if (!page)
    return nullptr;
  return static_cast<PageWebSettings*>(page->GetUserData(&kPageWebSettingsKey));
}

void ApplyPageWebSettings(const PageWebSettings& settings,
                          content::WebPreferences* prefs,
                          content::RendererPreferences* renderer_prefs) {
  prefs->web_security_enabled = settings.web_security();
  prefs->allow_file_access_from_file_urls = settings.file_access_from_files();
  // Without web security a file document may read any URL, as other documents then may.
  prefs->allow_universal_access_from_file_urls =
      settings.file_access_from_files() && !settings.web_security();
  prefs->javascript_can_access_clipboard = settings.clipboard_access();
  prefs->dom_paste_enabled = settings.clipboard_access();
  prefs->context_isolation = settings.context_isolation();
  prefs->node_integration = settings.node_integration();
  prefs->node_integration_in_worker = settings.node_integration_in_worker();
  // Copied even when node_integration is off, since the setting covers the preload in sub-frames
  // too.
  prefs->node_integration_in_sub_frames = settings.subframe_messaging();
  prefs->sandboxed_renderer = settings.sandboxed();
  prefs->preload_script_path = settings.preload();
  // TODO: the record's fonts and sizes, and the renderer's preferences, once the record has them.
  static_cast<void>(renderer_prefs);
}

}  // namespace brindlex
