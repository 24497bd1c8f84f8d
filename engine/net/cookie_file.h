// CookieFile: the cookies of a network context kept on disk between runs, as one JSON file
// that is replaced whole and atomically on every save (base::WriteFileAtomically: a reader, or
// the next run after a crash, finds the old list or the new one, never a mix), readable by its
// owner only.
//
//   {"version": 1, "cookies": [{"name": "id", "value": "1", "domain": ".example.com",
//     "path": "/", "creation": "<µs since the Unix epoch>", "expiry": "<µs>", "secure": true,
//     "httpOnly": false, "sameSite": 1}]}
//
// Times are decimal texts, exact where a JSON number would round. Loading skips a cookie that
// has expired or that no store would take; a file that is not such a document is moved aside to
// "<name>.bad" (and logged, without its contents) so that the next save does not lose it, and
// reads as no cookies. A missing file reads as no cookies.
//
// TODO: encryption of the values when the network context asks for encrypted cookies.
//
// Threading: one sequence (the cookie store's); the calls block on the disk.
#ifndef ENGINE_NET_COOKIE_FILE_H_
#define ENGINE_NET_COOKIE_FILE_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/file_path.h"
#include "engine/base/time.h"
#include "engine/net/canonical_cookie.h"

namespace net {

class CookieFile {
 public:
  explicit CookieFile(base::FilePath path);
  CookieFile(const CookieFile&) = delete;
  CookieFile& operator=(const CookieFile&) = delete;
  ~CookieFile();

  const base::FilePath& path() const { return path_; }

  // The cookies the file holds that have not expired at `now` (see the file comment).
  std::vector<CanonicalCookie> Load(base::Time now) const;
  // Makes the file hold `cookies`, creating its folder; false (logged) when it cannot.
  bool Save(const std::vector<CanonicalCookie>& cookies) const;

 private:
  const base::FilePath path_;
};

// The document Save() writes, and back; none for text that is not one.
std::string CookiesToJson(const std::vector<CanonicalCookie>& cookies);
std::optional<std::vector<CanonicalCookie>> CookiesFromJson(std::string_view json);

}  // namespace net

#endif  // ENGINE_NET_COOKIE_FILE_H_
