/*
 * Turns cookies into a versioned JSON text and back, and keeps that text in one file. Saving
 * builds the whole document in memory before it touches the disk; loading runs the same steps in
 * reverse, then filters the result by the caller's clock. Faults count at two levels: one in the
 * document's frame rejects everything, while one inside a cookie's dictionary drops that cookie
 * alone. The object holds just the path, so each load reads the disk afresh.
 */
#include "engine/net/cookie_file.h"

#include <charconv>
#include <optional>
#include <string_view>
#include <utility>

#include "engine/base/files.h"
#include "engine/base/json_reader.h"
#include "engine/base/json_writer.h"
#include "engine/base/logging.h"
#include "engine/base/values.h"

namespace net {
namespace {

// Written into each document and compared for equality on reading, so raising it makes every
// existing file count as damaged and start the user without cookies.
constexpr int kVersion = 1;
// A cookie jar is small; a file far larger than any jar is not one.
constexpr size_t kMaxFileBytes = 64u << 20;
// Appended to the full path, so the renamed file stays in the same folder: "jar.json" becomes
// "jar.json.bad".
constexpr std::string_view kDamagedSuffix = ".bad";

std::string TimeText(base::Time time) {
  return time.is_null() ? std::string()
                        : std::to_string((time - base::Time::UnixEpoch()).InMicroseconds());
}

// Empty text: the null time (no expiry). None for text that is no time.
std::optional<base::Time> TimeFromText(const std::string* text) {
  // A missing key differs from empty text: it gives no time at all, which makes CookieFromDict()
  // refuse the entry.
  if (!text)
    return std::nullopt;
  if (text->empty())
    return base::Time();
  int64_t microseconds = 0;
  const auto [end, error] =
      std::from_chars(text->data(), text->data() + text->size(), microseconds);
  // std::from_chars stops quietly at the first character it cannot use, so "12x" yields 12 without
  // an error; the check of `end` refuses it. Overflow arrives through `error`.
  if (error != std::errc() || end != text->data() + text->size())
    return std::nullopt;
  return base::Time::UnixEpoch() + base::Microseconds(microseconds);
}

// The keys and value types here must match what CookieFromDict() looks up, since it requires each
// of them: renaming one drops every cookie saved under the old name.
base::Value::Dict CookieToDict(const CanonicalCookie& cookie) {
  base::Value::Dict dict;
  dict.Set("name", cookie.name);
  dict.Set("value", cookie.value);
  dict.Set("domain", cookie.domain);
  dict.Set("path", cookie.path);
  dict.Set("creation", TimeText(cookie.creation_time));
  dict.Set("expiry", TimeText(cookie.expiry_time));
  dict.Set("secure", cookie.secure);
  dict.Set("httpOnly", cookie.http_only);
  // Stored as the enumerator's number, so renumbering CookieSameSite would change the meaning of
  // files already on disk.
  dict.Set("sameSite", static_cast<int>(cookie.same_site));
  return dict;
}

std::optional<CanonicalCookie> CookieFromDict(const base::Value::Dict& dict) {
  const std::string* name = dict.FindString("name");
  const std::string* value = dict.FindString("value");
  const std::string* domain = dict.FindString("domain");
  const std::string* path = dict.FindString("path");
  const std::optional<base::Time> creation = TimeFromText(dict.FindString("creation"));
  const std::optional<base::Time> expiry = TimeFromText(dict.FindString("expiry"));
  const std::optional<bool> secure = dict.FindBool("secure");
  const std::optional<bool> http_only = dict.FindBool("httpOnly");
  const std::optional<int> same_site = dict.FindInt("sameSite");
  // The range is checked before the cast below, and relies on kUnspecified being the lowest
  // enumerator and kStrictMode the highest.
  if (!name || !value || !domain || !path || !creation || !expiry || !secure || !http_only ||
      !same_site || *same_site < static_cast<int>(CookieSameSite::kUnspecified) ||
      *same_site > static_cast<int>(CookieSameSite::kStrictMode)) {
    return std::nullopt;
  }
  CanonicalCookie cookie;
  cookie.name = *name;
  cookie.value = *value;
  cookie.domain = *domain;
  cookie.path = *path;
  cookie.creation_time = *creation;
  cookie.expiry_time = *expiry;
  cookie.secure = *secure;
  cookie.http_only = *http_only;
  cookie.same_site = static_cast<CookieSameSite>(*same_site);
  return cookie;
}

}  // namespace

std::string CookiesToJson(const std::vector<CanonicalCookie>& cookies) {
  base::Value::List list;
  for (const CanonicalCookie& cookie : cookies)
    list.Append(base::Value(CookieToDict(cookie)));
  base::Value::Dict document;
  document.Set("version", kVersion);
  document.Set("cookies", base::Value(std::move(list)));
  return base::JSONWriter::WriteJson(base::Value(std::move(document))).value_or(std::string());
}

std::optional<std::vector<CanonicalCookie>> CookiesFromJson(std::string_view json) {
  std::optional<base::Value::Dict> document = base::JSONReader::ReadDict(json);
  // A missing version is an empty optional, which compares unequal to kVersion and is refused too.
  if (!document || document->FindInt("version") != kVersion)
    return std::nullopt;
  const base::Value::List* list = document->FindList("cookies");
  if (!list)
    return std::nullopt;
  std::vector<CanonicalCookie> cookies;
  for (const base::Value& entry : *list) {
    const base::Value::Dict* dict = entry.GetIfDict();
    // An entry that is no dictionary rejects the whole document: [1] fails, while [{}] reads as an
    // empty list.
    if (!dict)
      return std::nullopt;
    // One unreadable entry costs that cookie alone.
    if (std::optional<CanonicalCookie> cookie = CookieFromDict(*dict))
      cookies.push_back(std::move(*cookie));
  }
  return cookies;
}

CookieFile::CookieFile(base::FilePath path) : path_(std::move(path)) {}

CookieFile::~CookieFile() = default;

std::vector<CanonicalCookie> CookieFile::Load(base::Time now) const {
  // Tested first so that a first run neither logs an error nor tries to move a file that is not
  // there.
  if (!base::PathExists(path_))
    return {};
  std::string text;
  std::optional<std::vector<CanonicalCookie>> cookies;
  // A failed read leaves `cookies` unset, just as a refused document does, so both end in the
  // branch below.
  if (base::ReadFileToStringWithMaxSize(path_, &text, kMaxFileBytes))
    cookies = CookiesFromJson(text);
  if (!cookies) {
    const base::FilePath damaged(path_.value() + std::string(kDamagedSuffix));
    LOG(ERROR) << "the cookie file " << path_.value() << " cannot be read; kept as "
               << damaged.value() << ", starting without cookies";
    base::Move(path_, damaged);
    return {};
  }
  // Only the returned list is filtered; the file keeps these cookies until the next Save(). A
  // cookie with just one of name and value empty stays.
  std::erase_if(*cookies, [&](const CanonicalCookie& cookie) {
    return cookie.IsExpired(now) || cookie.domain.empty() ||
           (cookie.name.empty() && cookie.value.empty());
  });
  // `*cookies` is not a plain local name, so without std::move the vector would be copied.
  return std::move(*cookies);
}

bool CookieFile::Save(const std::vector<CanonicalCookie>& cookies) const {
  // The folder has to exist before the file can be written in it; if creating it fails, the write
  // is not attempted.
  if (!base::CreateDirectory(path_.DirName()) ||
      !base::WriteFileAtomically(path_, CookiesToJson(cookies))) {
    LOG(ERROR) << "cannot write the cookie file " << path_.value();
    return false;
  }
  return true;
}

}  // namespace net
