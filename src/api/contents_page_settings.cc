/*
 * Turns the application locale and the platform's language, font smoothing and caret settings into
 * a page's renderer preferences. FillRendererPreferences gathers the raw answers and passes them
 * to converters that depend only on their arguments. Font parameters are worked out on the first
 * call and shared by later pages, while languages and blink time are read again each time.
 */
#include "src/api/contents_page_settings.h"

#include "engine/content/page_contents.h"
#include "engine/content/renderer_preferences.h"
#include "src/api/application_platform.h"
#include "src/browser/browser_process_services.h"
#include "winsys/window/system_metrics.h"

namespace brindlex {

namespace {

// A failed query gives `fallback` even if it wrote to `value`.
uint32_t SystemParameter(uint32_t action, uint32_t fallback) {
  uint32_t value = fallback;
  return winsys::SystemParametersInfo(action, 0, &value, 0) ? value : fallback;
}

// Read once per process: the platform's text drawing does not change under a running
// application.
const content::FontRenderParams& PlatformFontRenderParams() {
  static const content::FontRenderParams params = FontRenderParamsFor(
      SystemParameter(winsys::SPI_GETFONTSMOOTHING, 1) != 0,
      SystemParameter(winsys::SPI_GETFONTSMOOTHINGTYPE, winsys::FE_FONTSMOOTHINGCLEARTYPE),
      SystemParameter(winsys::SPI_GETFONTSMOOTHINGORIENTATION,
                      winsys::FE_FONTSMOOTHINGORIENTATIONRGB));
  return params;
}

}  // namespace

std::string AcceptLanguagesFor(std::string_view locale,
                               const std::vector<std::string>& system_languages) {
  std::string languages(locale);
  for (const std::string& language : system_languages) {
    if (language == locale || language.empty())
      continue;
    // With an empty locale the first system language gets no comma before it: {de, fr} gives
    // "de,fr".
    if (!languages.empty())
      languages += kAcceptLanguagesSeparator;
    languages += language;
  }
  return languages;
}

content::FontRenderParams FontRenderParamsFor(bool smoothing,
                                              uint32_t smoothing_type,
                                              uint32_t orientation) {
  content::FontRenderParams params;
  params.antialiasing = smoothing;
  // The type counts only while smoothing is on; with it off, ClearType may still be the selected
  // type.
  const bool clear_type = smoothing && smoothing_type == winsys::FE_FONTSMOOTHINGCLEARTYPE;
  // ClearType draws on the display's colour stripes and places glyphs between pixels.
  params.subpixel_positioning = clear_type;
  // An orientation other than BGR, even an unknown one, counts as RGB and gives 1.
  params.subpixel_rendering = !clear_type                                             ? 0
                              : orientation == winsys::FE_FONTSMOOTHINGORIENTATIONBGR ? 2
                                                                                      : 1;
  return params;
}

std::optional<base::TimeDelta> CaretBlinkIntervalFor(uint32_t blink_time_ms) {
  if (blink_time_ms == 0)
    return std::nullopt;
  // Tested before the conversion, or the marker would be taken as a count of milliseconds.
  if (blink_time_ms == kCaretNeverBlinks)
    return base::TimeDelta();
  return base::Milliseconds(blink_time_ms);
}

void FillRendererPreferences(content::PageContents* page) {
  content::RendererPreferences* prefs = page->GetMutableRendererPrefs();
  BrowserProcessServices* services = BrowserProcessServices::Get();
  // Without process services the locale is empty and the list starts with the system languages.
  const std::string locale = services ? services->ApplicationLocaleGetRef() : std::string();
  std::vector<std::string> system_languages;
  if (auto preferred = GetApplicationPlatform().preferred_languages)
    system_languages = preferred();
  prefs->accept_languages = AcceptLanguagesFor(locale, system_languages);
  prefs->font_render_params = PlatformFontRenderParams();
  prefs->caret_blink_interval = CaretBlinkIntervalFor(winsys::GetCaretBlinkTime());
}

}  // namespace brindlex
