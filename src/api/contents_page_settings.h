// The settings a contents object gives its page's renderers when it is made: the languages pages
// are offered in, the platform's font rendering and the caret's blink interval.
//
// Threading: UI thread.
#ifndef SRC_API_CONTENTS_PAGE_SETTINGS_H_
#define SRC_API_CONTENTS_PAGE_SETTINGS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/time.h"
#include "engine/content/renderer_preferences.h"
#include "winsys/window/system_metrics.h"

namespace content {
class PageContents;
}

namespace brindlex {

// Between two languages of the accepted list.
inline constexpr char kAcceptLanguagesSeparator = ',';
// The platform's answer for a caret that never blinks.
inline constexpr uint32_t kCaretNeverBlinks = winsys::INFINITE_CARET_BLINK;

// `locale` first, then every system language that differs from it, in their order.
std::string AcceptLanguagesFor(std::string_view locale,
                               const std::vector<std::string>& system_languages);

// The blink interval for the platform's blink time: none (the engine's default) for 0, 0 for a
// caret that never blinks, else the time.
std::optional<base::TimeDelta> CaretBlinkIntervalFor(uint32_t blink_time_ms);

// The engine's font rendering for the platform's font smoothing (on or off), its type and
// ClearType's stripe order (system_metrics.h's FE_ values).
content::FontRenderParams FontRenderParamsFor(bool smoothing,
                                              uint32_t smoothing_type,
                                              uint32_t orientation);

// Fills the page's renderer preferences from the application locale, the user's languages, the
// platform's font rendering and caret blink time.
void FillRendererPreferences(content::PageContents* page);

}  // namespace brindlex

#endif  // SRC_API_CONTENTS_PAGE_SETTINGS_H_
