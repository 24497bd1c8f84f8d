/*
 * Builds the about panel's message box from the executable's version data and a process-wide
 * dictionary of options. SetAboutPanelOptions swaps that dictionary, AboutPanelSettings merges it
 * over the defaults into one text and an optional icon, and ShowAboutPanel shows the outcome.
 */
#include "src/platform_win/about_panel.h"

#include "engine/ui/image.h"
#include "src/api/image_loading.h"
#include "src/platform_win/message_box.h"
#include "winsys/process/module_info.h"

namespace brindlex {

namespace {

// Main thread only.
base::Value::Dict& StoredOptions() {
  static base::Value::Dict* const options = new base::Value::Dict;
  return *options;
}

}  // namespace

void SetAboutPanelOptions(base::Value::Dict options) {
  StoredOptions() = std::move(options);
}

MessageBoxSettings AboutPanelSettings() {
  base::Value::Dict details;
  details.Set(kAboutApplicationNameKey, winsys::ExecutableNameText());
  details.Set(kAboutApplicationVersionKey, winsys::ExecutableVersionText());
  // Runs after the defaults so that a stored key wins. A number stored under applicationName still
  // displaces the default, and the FindString below then leaves that line out.
  for (const auto& [key, value] : StoredOptions())
    details.Set(key, value.Clone());

  MessageBoxSettings settings;
  settings.type = 1;
  // This list fixes the order of the lines, whatever order the options were set in.
  for (std::string_view key : {kAboutApplicationNameKey, kAboutApplicationVersionKey,
                               kAboutCopyrightKey, kAboutCreditsKey}) {
    if (const std::string* text = details.FindString(key)) {
      settings.message += *text;
      settings.message += kAboutLineSeparator;
    }
  }
  if (const std::string* icon_path = details.FindString(kAboutIconPathKey)) {
    gfx::ScaledBitmapSet set;
    if (ImageLoadAllScales(&set, base::FilePath(*icon_path)))
      settings.icon = gfx::MultiScaleImage(set);
  }
  return settings;
}

void ShowAboutPanel() {
  ShowMessageBoxAsync(AboutPanelSettings(), base::BindOnce([](int32_t, bool) {}));
}

}  // namespace brindlex
