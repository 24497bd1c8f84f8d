/*
 * Answers the application's name, version, user agent and locale from process-wide strings, and
 * asks the platform where an override is empty. Nothing is cached: a changed override shows in the
 * next call, but not in strings already handed out. The user agent grows in steps, from the
 * display name without spaces to the product part to the engine's full string.
 */
#include "src/startup/application_info.h"

#include <algorithm>
#include <utility>

#include "engine/content/user_agent.h"
#include "engine/i18n/rtl.h"
#include "src/startup/runtime_version.h"

namespace brindlex {

namespace {

static_assert(kRuntimeProductName.size() == 8);

// Never deleted, so no destructor runs at exit and the reference stays valid for code that runs
// that late.
std::string& ApplicationLocaleStorage() {
  static std::string* const locale = new std::string;
  return *locale;
}

std::string WithoutSpaces(std::string text) {
  std::erase(text, ' ');
  return text;
}

}  // namespace

// Empty means no override, so an application cannot choose an empty name.
std::string& ApplicationNameOverride() {
  static std::string* const name = new std::string;
  return *name;
}

std::string& ApplicationVersionOverride() {
  static std::string* const version = new std::string;
  return *version;
}

std::string ApplicationNameGet() {
  const std::string& name = ApplicationNameOverride();
  return name.empty() ? PlatformApplicationName() : name;
}

std::string ApplicationDisplayName() {
  const std::string& name = ApplicationNameOverride();
  return name.empty() ? PlatformExecutableName() : name;
}

std::string ApplicationVersion() {
  const std::string& version = ApplicationVersionOverride();
  return version.empty() ? PlatformExecutableVersion() : version;
}

std::string OwnProductUserAgentPart() {
  return std::string(kWebEngineProductToken) + "/" + std::string(WebEngineVersion()) + " " +
         std::string(kRuntimeProductName) + "/" + std::string(RuntimeVersion());
}

std::string ApplicationUserAgentProduct() {
  const std::string name = WithoutSpaces(ApplicationDisplayName());
  // Exact and case-sensitive: "Brin dlex" matches once its space is gone, "brindlex" does not. A
  // match ignores the version override, so "Brindlex" with version 9.9 still reports
  // RuntimeVersion().
  if (name == kRuntimeProductName)
    return OwnProductUserAgentPart();
  return name + "/" + ApplicationVersion() + " " + std::string(kWebEngineProductToken) + "/" +
         std::string(WebEngineVersion());
}

std::string ApplicationUserAgent() {
  return content::BuildUserAgentFromProduct(ApplicationUserAgentProduct());
}

void ApplicationLocaleSet(std::string locale) {
  ApplicationLocaleStorage() = std::move(locale);
}

std::string ApplicationLocaleGet() {
  return ApplicationLocaleStorage();
}

bool ApplicationLocaleIsRightToLeft() {
  const std::string& locale = ApplicationLocaleStorage();
  // An empty locale would ask for the machine's default; the application has none yet.
  return !locale.empty() &&
         base::i18n::GetTextDirectionForLocale(locale) == base::i18n::RIGHT_TO_LEFT;
}

}  // namespace brindlex
