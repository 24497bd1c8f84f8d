// PageWebSettings: the page-level preferences that a window's, a view's or a contents object's
// options give one page, attached to the engine's page contents as its user data so that any code
// holding the page finds them (GetPageWebSettings).
//
//   PageWebSettings::Create(page, options);         // reset to the defaults, then merged
//   if (PageWebSettings* settings = GetPageWebSettings(page); settings && settings->offscreen())
//     ...
//
// Each merge starts from the defaults: a key given before and absent now returns to its default.
// A key whose value has the wrong type counts as absent. The keys (kWebSettings*Key below) are
// listed in docs/api/contents.md.
//
// TODO: the rest of the page's preferences (Node in pages and workers, the sandbox choice and
// its renderer switches, fonts, extra switches) and the snapshot that scripts read.
//
// Ownership: the page owns its record (user data) and destroys it with itself.
// Threading: UI thread.
#ifndef SRC_SERVICES_PAGE_WEB_SETTINGS_H_
#define SRC_SERVICES_PAGE_WEB_SETTINGS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/supports_user_data.h"
#include "engine/base/values.h"
#include "engine/content/renderer_preferences.h"
#include "engine/content/web_preferences.h"
#include "src/bindings/script_dictionary.h"

namespace content {
class PageContents;
}

namespace brindlex {

// Painted offscreen; the contents object's offscreen option reads the same key.
inline constexpr std::string_view kWebSettingsOffscreenKey = "offscreen";
// True: the page's background is transparent (colour 0) unless a colour is given too.
inline constexpr std::string_view kWebSettingsTransparentKey = "transparent";
// A colour text (ParseHexColor).
inline constexpr std::string_view kWebSettingsBackgroundColorKey = "backgroundColor";
// Sub-frames of the page get the application's scripts as its main frame does (the preload, with
// its messaging to the main process, and Node when nodeIntegration is on).
inline constexpr std::string_view kWebSettingsSubframeMessagingKey = "nodeInSubframes";
// HTML full screen changes the page's state only, never the owner window's.
inline constexpr std::string_view kWebSettingsFullscreenKeepsWindowKey = "fullscreenKeepsWindow";
// The page's preferred size is reported as it changes.
inline constexpr std::string_view kWebSettingsPreferredSizeKey = "reportPreferredSize";
// Keys the page does not handle go to the owner window without its menu shortcuts (19 characters).
inline constexpr std::string_view kWebSettingsIgnoreMenuShortcutsKey = "ignoreMenuShortcuts";
static_assert(kWebSettingsIgnoreMenuShortcutsKey.size() == 19);
// The same-origin policy and its relatives; on by default.
inline constexpr std::string_view kWebSettingsWebSecurityKey = "webSecurity";
// File documents may read other file: URLs. Only the application's own documents ever get it.
inline constexpr std::string_view kWebSettingsFileAccessKey = "fileAccessFromFiles";
// Script may read and write the clipboard, and paste through the document. Only the
// application's own documents ever get it.
inline constexpr std::string_view kWebSettingsClipboardAccessKey = "clipboardAccess";
// The page's script may not open windows (window.open() answers null, and nothing asks the
// application's script).
inline constexpr std::string_view kWebSettingsDisableNewWindowsKey = "disableNewWindows";
// The page's alert and confirm dialogs are never shown (14 characters).
inline constexpr std::string_view kWebSettingsDisableDialogsKey = "disableDialogs";
// From an origin's second dialog on, the dialog offers to silence the origin (11 characters),
// with the check box labelled by the page's own text when it gives one (18 characters).
inline constexpr std::string_view kWebSettingsSafeDialogsKey = "safeDialogs";
inline constexpr std::string_view kWebSettingsSafeDialogsMessageKey = "safeDialogsMessage";
static_assert(kWebSettingsDisableDialogsKey.size() == 14 &&
              kWebSettingsSafeDialogsKey.size() == 11 &&
              kWebSettingsSafeDialogsMessageKey.size() == 18);
// The runtime's own scripts of the page (its messaging object, the main process's messages) live
// in an isolated world of their own, apart from the page's scripts.
inline constexpr std::string_view kWebSettingsContextIsolationKey = "contextIsolation";
// The page's scripts (the runtime's world's, when the page is isolated) get Node: `require`,
// `process` and Node's modules. Off unless the application asks.
inline constexpr std::string_view kWebSettingsNodeIntegrationKey = "nodeIntegration";
// The page's dedicated workers get Node too: `require`, `process` and Node's modules in each
// worker's global. Off unless the application asks.
inline constexpr std::string_view kWebSettingsNodeIntegrationInWorkerKey =
    "nodeIntegrationInWorker";
// Whether the page's renderer runs sandboxed, without Node (the compact renderer client). When
// absent, the page is sandboxed unless its nodeIntegration or nodeIntegrationInWorker setting is
// on.
inline constexpr std::string_view kWebSettingsSandboxKey = "sandbox";
// The path of the application's script that runs in the page before the page's own scripts (in
// the runtime's world when the page is isolated).
inline constexpr std::string_view kWebSettingsPreloadKey = "preload";

class PageWebSettings : public base::SupportsUserData::Data {
 public:
  // Makes the record of `page` from `options` (may have no object: every default) and attaches
  // it, replacing an earlier one; the page owns it.
  static PageWebSettings* Create(content::PageContents* page, const ScriptDictionary& options);

  PageWebSettings(const PageWebSettings&) = delete;
  PageWebSettings& operator=(const PageWebSettings&) = delete;
  ~PageWebSettings() override;

  content::PageContents* page() const { return page_; }

  // Every field back to its default.
  void Reset();
  // Reset, then every key of `options` that is present and converts. The options are kept as
  // they were given (last_applied()).
  void Merge(const ScriptDictionary& options);
  // The options of the last Merge() as native values (what converts of them); none before.
  const std::optional<base::Value::Dict>& last_applied() const { return last_applied_; }

  bool offscreen() const { return offscreen_; }
  // Empty: the page's kind decides (see the contents object).
  const std::optional<uint32_t>& background_color() const { return background_color_; }
  void set_background_color(std::optional<uint32_t> color) { background_color_ = color; }
  bool subframe_messaging() const { return subframe_messaging_; }
  bool fullscreen_keeps_window() const { return fullscreen_keeps_window_; }
  bool report_preferred_size() const { return report_preferred_size_; }
  bool ignore_menu_shortcuts() const { return ignore_menu_shortcuts_; }
  void set_ignore_menu_shortcuts(bool ignore) { ignore_menu_shortcuts_ = ignore; }
  bool web_security() const { return web_security_; }
  bool file_access_from_files() const { return file_access_from_files_; }
  bool clipboard_access() const { return clipboard_access_; }
  bool new_windows_disabled() const { return new_windows_disabled_; }
  bool disable_dialogs() const { return disable_dialogs_; }
  bool safe_dialogs() const { return safe_dialogs_; }
  // The page's label for the check box that silences its dialogs; nullopt when it gives none.
  const std::optional<std::string>& GetDialogSuppressionMessage() const {
    return dialog_suppression_message_;
  }
  bool context_isolation() const { return context_isolation_; }
  bool node_integration() const { return node_integration_; }
  bool node_integration_in_worker() const { return node_integration_in_worker_; }
  // The page's sandbox decision: its sandbox setting, else whether Node stays out of it and its
  // workers.
  bool sandboxed() const {
    return sandbox_.value_or(!node_integration_ && !node_integration_in_worker_);
  }
  // Empty: no preload script.
  const std::string& preload() const { return preload_; }

 private:
  explicit PageWebSettings(content::PageContents* page);

  content::PageContents* const page_;
  bool offscreen_ = false;
  std::optional<uint32_t> background_color_;
  bool subframe_messaging_ = false;
  bool fullscreen_keeps_window_ = false;
  bool report_preferred_size_ = false;
  bool ignore_menu_shortcuts_ = false;
  bool web_security_ = true;
  bool file_access_from_files_ = false;
  bool clipboard_access_ = false;
  bool new_windows_disabled_ = false;
  bool disable_dialogs_ = false;
  bool safe_dialogs_ = false;
  std::optional<std::string> dialog_suppression_message_;
  bool context_isolation_ = false;
  bool node_integration_ = false;
  bool node_integration_in_worker_ = false;
  std::optional<bool> sandbox_;
  std::string preload_;
  std::optional<base::Value::Dict> last_applied_;
};

// The record of `page`, or null (also for a null page).
PageWebSettings* GetPageWebSettings(content::PageContents* page);

// Copies the record's switches over the engine's preferences of its page. The browser client
// applies it after its own defaults and keeps file and clipboard access from remote documents
// whatever the record says (src/browser/page_policy.h).
void ApplyPageWebSettings(const PageWebSettings& settings,
                          content::WebPreferences* prefs,
                          content::RendererPreferences* renderer_prefs);

}  // namespace brindlex

#endif  // SRC_SERVICES_PAGE_WEB_SETTINGS_H_
