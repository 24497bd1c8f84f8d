/*
 * Finds a host's public suffix, derives the registrable domain from it, and uses that to tell
 * whether two URLs are of one site. The list text is parsed into plain rules, wildcards and
 * exceptions; the platform's list is loaded on first need and then kept. Lookups compare text
 * exactly, so the host functions convert a host to ASCII and drop a trailing dot first.
 */
#include "engine/net/registry_controlled_domain.h"

#include "engine/base/file_path.h"
#include "engine/base/files.h"
#include "engine/base/logging.h"
#include "engine/base/string_util.h"
#include "engine/net/idn.h"
#include "engine/net/ip_endpoint.h"

namespace net {
namespace {

// Today's list is about 230 kB; anything far larger is not the list.
constexpr size_t kMaxListBytes = 16u << 20;

std::string_view WithoutTrailingDot(std::string_view host) {
  if (!host.empty() && host.back() == '.')
    host.remove_suffix(1);
  return host;
}

PublicSuffixList LoadPlatformList() {
  std::string text;
  if (!base::ReadFileToStringWithMaxSize(base::FilePath(std::string(kPublicSuffixListPath)), &text,
                                         kMaxListBytes)) {
    LOG(WARNING) << "no public suffix list at " << kPublicSuffixListPath
                 << ": only a host's last label counts as its public suffix";
    // An empty list still answers by the default rule: "a.co.uk" then has the suffix "uk" and the
    // domain "co.uk".
    return PublicSuffixList();
  }
  return PublicSuffixList::Parse(text);
}

}  // namespace

// static
const PublicSuffixList* PublicSuffixList::list_for_testing_ = nullptr;

// static
PublicSuffixList PublicSuffixList::Parse(std::string_view text) {
  PublicSuffixList list;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline takes all the remaining text, and emptying `text` then ends
    // the loop.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // A rule ends at the first white space; the rest of the line is never part of it.
    line = line.substr(0, line.find_first_of(" \t\r"));
    if (line.empty() || line.starts_with("//"))
      continue;
    line = WithoutTrailingDot(line);
    if (line.empty())
      continue;
    // The list writes internationalised rules in Unicode; hosts are matched in their ASCII form.
    if (line.starts_with("!"))
      list.exceptions_.insert(ToASCIIHost(line.substr(1)));
    else if (line.starts_with("*."))
      list.wildcards_.insert(ToASCIIHost(line.substr(2)));
    else
      list.rules_.insert(ToASCIIHost(line));
  }
  return list;
}

std::string_view PublicSuffixList::PublicSuffixOf(std::string_view host) const {
  host = WithoutTrailingDot(host);
  if (host.empty())
    return host;
  // Longest candidate first, so the first rule found is the longest one that matches.
  for (size_t start = 0; start < host.size();) {
    // Each round drops the leftmost label: "a.co.uk", "co.uk", "uk". Results are views into the
    // caller's host, not into this local copy, so they last only as long as that text.
    const std::string candidate(host.substr(start));
    const size_t dot = candidate.find('.');
    if (exceptions_.contains(candidate))
      return dot == std::string::npos ? std::string_view() : host.substr(start + dot + 1);
    if (rules_.contains(candidate))
      return host.substr(start);
    // Wildcards are stored without "*.", so "foo.ck" matches through "ck".
    if (dot != std::string::npos && wildcards_.contains(candidate.substr(dot + 1)))
      return host.substr(start);
    if (dot == std::string::npos)
      return host.substr(start);  // The default rule: the last label.
    start += dot + 1;
  }
  return std::string_view();
}

const PublicSuffixList& GetPublicSuffixList() {
  if (PublicSuffixList::list_for_testing_)
    return *PublicSuffixList::list_for_testing_;
  // Built once and never deleted, so no destructor runs at exit while the list may still be in
  // use.
  static const PublicSuffixList* const list = new PublicSuffixList(LoadPlatformList());
  return *list;
}

bool IsPublicSuffix(std::string_view host) {
  if (HostIsIPLiteral(host))
    return false;
  const std::string lower = ToASCIIHost(WithoutTrailingDot(host));
  return !lower.empty() && GetPublicSuffixList().PublicSuffixOf(lower) == lower;
}

std::string GetDomainAndRegistry(std::string_view host) {
  if (HostIsIPLiteral(host))
    return std::string();
  const std::string lower = ToASCIIHost(WithoutTrailingDot(host));
  const std::string_view suffix = GetPublicSuffixList().PublicSuffixOf(lower);
  // A host that is itself a suffix has no domain; this also keeps the subtraction below from
  // wrapping.
  if (suffix.empty() || suffix.size() >= lower.size())
    return std::string();
  // One label more than the suffix.
  const std::string_view above =
      std::string_view(lower).substr(0, lower.size() - suffix.size() - 1);
  // For "a.b.co.uk" with the suffix "co.uk", the part above is "a.b" and the result "b.co.uk".
  const size_t dot = above.rfind('.');
  return lower.substr(dot == std::string_view::npos ? 0 : dot + 1);
}

bool IsSameSite(const url::Url& a, const url::Url& b) {
  // Schemes must agree, so http and https URLs of one host are different sites; ports are not
  // compared.
  if (!a.is_valid() || !b.is_valid() || a.scheme() != b.scheme())
    return false;
  const std::string a_host = ToASCIIHost(WithoutTrailingDot(a.host()));
  const std::string b_host = ToASCIIHost(WithoutTrailingDot(b.host()));
  const std::string a_site = GetDomainAndRegistry(a_host);
  // IP addresses, bare suffixes and single labels have no domain, so only an equal host is the
  // same site.
  if (a_site.empty())
    return a_host == b_host;
  return a_site == GetDomainAndRegistry(b_host);
}

}  // namespace net
