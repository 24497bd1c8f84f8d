#include "src/api/contents_page_settings.h"

#include "engine/content/page_contents.h"
#include "engine/content/renderer_preferences.h"
#include "src/api/application_platform.h"
#include "src/browser/browser_process_services.h"

namespace brindlex {

namespace {

// The platform's caret blink time in milliseconds.
// TODO: the system's own setting, once the platform layer reads it.
constexpr uint32_t kSystemCaretBlinkTimeMs = 530;

// Read once per process: the platform's text drawing does not change under a running
// application.
const content::FontRenderParams& PlatformFontRenderParams() {
  static const content::FontRenderParams params;
  return params;
}

}  // namespace

std::string AcceptLanguagesFor(std::string_view locale,
                               const std::vector<std::string>& system_languages) {
  std::string languages(locale);
  for (const std::string& language : system_languages) {
    if (language == locale || language.empty())
      continue;
    if (!languages.empty())
      languages += kAcceptLanguagesSeparator;
    languages += language;
  }
  return languages;
}

std::optional<base::TimeDelta> CaretBlinkIntervalFor(uint32_t blink_time_ms) {
  if (blink_time_ms == 0)
    return std::nullopt;
  if (blink_time_ms == kCaretNeverBlinks)
    return base::TimeDelta();
  return base::Milliseconds(blink_time_ms);
}

void FillRendererPreferences(content::PageContents* page) {
  content::RendererPreferences* prefs = page->GetMutableRendererPrefs();
  BrowserProcessServices* services = BrowserProcessServices::Get();
  const std::string locale = services ? services->ApplicationLocaleGetRef() : std::string();
  std::vector<std::string> system_languages;
  if (auto preferred = GetApplicationPlatform().preferred_languages)
    system_languages = preferred();
  prefs->accept_languages = AcceptLanguagesFor(locale, system_languages);
  prefs->font_render_params = PlatformFontRenderParams();
  prefs->caret_blink_interval = CaretBlinkIntervalFor(kSystemCaretBlinkTimeMs);
}

}  // namespace brindlex
