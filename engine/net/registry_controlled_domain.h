// Registry-controlled domains: the public suffixes ("com", "co.uk", "github.io") under which
// anyone may register a name, read from the platform's public suffix list, and the registrable
// domain of a host: its public suffix with one label more ("example.co.uk" for
// "www.example.co.uk"). Cookies use them twice: a Domain attribute may not name a public suffix
// (every site under it would share the cookie), and two URLs are the same site for SameSite when
// their schemes and registrable domains agree.
//
// The list is read once, the first time it is needed, from kPublicSuffixListPath; the private
// section (hosting providers' suffixes) counts as much as the registries' own. Where the file is
// absent or unreadable, the list is empty and only the list's default rule holds: the last label
// of a host is its public suffix. That is the least safe reading (it lets "a.example.co.uk" set
// a cookie for "co.uk") and is logged once; the platform's package provides the file.
//
// Hosts and the list's rules are compared in their ASCII form (idn.h): "公司.cn" and
// "xn--55qx5d.cn" are the same public suffix, and a registrable domain is answered in that form.
// An IP address has no public suffix and no registrable domain.
//
// Threading: any thread; the list never changes once read (tests replace it through
// engine/net/testing/public_suffix_list_testing.h, before any other thread reads it).
#ifndef ENGINE_NET_REGISTRY_CONTROLLED_DOMAIN_H_
#define ENGINE_NET_REGISTRY_CONTROLLED_DOMAIN_H_

#include <string>
#include <string_view>
#include <unordered_set>

#include "engine/url/url.h"

namespace net {

// Debian's publicsuffix package.
inline constexpr std::string_view kPublicSuffixListPath =
    "/usr/share/publicsuffix/public_suffix_list.dat";

// The rules of one list in the list file's format: one rule a line, "//" comments, "*." for every
// name one label below, "!" for an exception to such a wildcard.
class PublicSuffixList;
const PublicSuffixList& GetPublicSuffixList();

class PublicSuffixList {
 public:
  static PublicSuffixList Parse(std::string_view text);

  // The public suffix of `host` (in its ASCII form, no trailing dot): the longest rule it matches,
  // or its last label by the default rule. "" for an empty host.
  std::string_view PublicSuffixOf(std::string_view host) const;

  bool empty() const { return rules_.empty() && wildcards_.empty() && exceptions_.empty(); }

 private:
  friend class ScopedPublicSuffixListForTesting;
  friend const PublicSuffixList& GetPublicSuffixList();

  // Set only by tests (engine/net/testing/public_suffix_list_testing.h).
  static const PublicSuffixList* list_for_testing_;

  std::unordered_set<std::string> rules_;
  // "*.ck" is kept as "ck".
  std::unordered_set<std::string> wildcards_;
  // "!www.ck" is kept as "www.ck".
  std::unordered_set<std::string> exceptions_;
};

// The list in force (see the file comment), declared above.

// Whether `host` is itself a public suffix ("co.uk", "com"); false for an IP address.
bool IsPublicSuffix(std::string_view host);

// The registrable domain of `host`; "" for an IP address, an empty host or a public suffix.
std::string GetDomainAndRegistry(std::string_view host);

// Whether `a` and `b` are the same site for cookies: the same scheme and the same registrable
// domain, or, for hosts that have none (IP addresses, "localhost"), the same host.
bool IsSameSite(const url::Url& a, const url::Url& b);

}  // namespace net

#endif  // ENGINE_NET_REGISTRY_CONTROLLED_DOMAIN_H_
