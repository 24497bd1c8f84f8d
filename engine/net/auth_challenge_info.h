// AuthChallengeInfo: one HTTP authentication challenge, as the network service reports it when a
// server (401) or a proxy (407) asks a request for credentials.
//
//   std::optional<net::AuthChallengeInfo> challenge = net::ParseAuthChallenge(
//       /*is_proxy=*/false, "example.com", 443, response_headers.Get("WWW-Authenticate"));
//   if (challenge)
//     ...challenge->scheme == "basic", challenge->realm == "Staff only"
//
// ParseAuthChallenge() reads the first challenge of a WWW-Authenticate or Proxy-Authenticate
// value: the scheme token (given back in lower case, as schemes compare without case) and, among
// the parameters that follow it, the first one named "realm" (any case), whose value is a token
// or a quoted string with its backslash escapes undone. Parameters end where the next challenge
// begins (a token not followed by "="), and a token68 credential ("Negotiate YWJj==") carries no
// realm. The value comes from a peer: a value without a scheme, a parameter with an unterminated
// quoted string, or a value holding a control character other than tab gives no challenge.
//
// A plain value: copyable, safe to read on any thread.
#ifndef ENGINE_NET_AUTH_CHALLENGE_INFO_H_
#define ENGINE_NET_AUTH_CHALLENGE_INFO_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace net {

struct AuthChallengeInfo {
  AuthChallengeInfo();
  AuthChallengeInfo(const AuthChallengeInfo&);
  AuthChallengeInfo(AuthChallengeInfo&&) noexcept;
  AuthChallengeInfo& operator=(const AuthChallengeInfo&);
  AuthChallengeInfo& operator=(AuthChallengeInfo&&) noexcept;
  ~AuthChallengeInfo();

  bool operator==(const AuthChallengeInfo&) const = default;

  // True when a proxy asked (407), false for the origin server (401).
  bool is_proxy = false;
  // The host and port of whoever asked.
  std::string challenger_host;
  uint16_t challenger_port = 0;
  // The scheme's name in lower case ("basic", "digest", "ntlm", "negotiate").
  std::string scheme;
  // The protection space's name; empty when the challenge gave none.
  std::string realm;
};

// What answers a challenge.
struct AuthCredentials {
  std::u16string username;
  std::u16string password;
};

std::optional<AuthChallengeInfo> ParseAuthChallenge(bool is_proxy,
                                                    std::string_view challenger_host,
                                                    uint16_t challenger_port,
                                                    std::string_view header_value);

}  // namespace net

#endif  // ENGINE_NET_AUTH_CHALLENGE_INFO_H_
