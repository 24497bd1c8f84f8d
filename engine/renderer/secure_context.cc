/*
 * Decides whether a URL's origin counts as potentially trustworthy and, from that, whether a frame
 * is a secure context. The frame check climbs from the frame through its parents, resolves the
 * document URL at each step and stops at the first one that fails. The URL check goes from plain
 * scheme comparisons to the loopback hosts and last to the schemes the embedder registered.
 */
#include "engine/renderer/secure_context.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/url_schemes.h"
#include "engine/renderer/render_frame.h"
#include "engine/url/url.h"

namespace content {

namespace {

bool IsLoopbackHost(const std::string& host) {
  if (host == "localhost" || host == "[::1]")
    return true;
  constexpr std::string_view kLocalhostSuffix = ".localhost";
  // The strict size test asks for something before the suffix: `app.localhost` passes,
  // `.localhost` alone does not.
  if (host.size() > kLocalhostSuffix.size() &&
      host.compare(host.size() - kLocalhostSuffix.size(), kLocalhostSuffix.size(),
                   kLocalhostSuffix) == 0) {
    return true;
  }
  // 127.0.0.0/8, written as the URL parser writes an IPv4 host.
  return host.rfind("127.", 0) == 0 && std::all_of(host.begin(), host.end(), [](char c) {
           // Digits and dots alone keep out names that merely begin alike, such as
           // `127.example.com`.
           return c == '.' || std::isdigit(static_cast<unsigned char>(c));
         });
}

// The URL whose origin the frame's document has: an about:blank document has its parent's.
url::Url DocumentUrl(const RenderFrame* frame) {
  url::Url url(frame->url());
  if ((frame->url().empty() || url.IsAboutBlank()) && frame->parent())
    return DocumentUrl(frame->parent());
  return url;
}

}  // namespace

bool IsPotentiallyTrustworthyUrl(const url::Url& url) {
  if (!url.is_valid())
    return false;
  const std::string& scheme = url.scheme();
  if (scheme == url::kHttpsScheme || scheme == "wss" || scheme == url::kFileScheme ||
      scheme == kDevToolsScheme || scheme == kInternalPagesScheme) {
    return true;
  }
  // Comes before the registered schemes, so a scheme listed there still fails when the origin is
  // opaque.
  if (url.GetOrigin().opaque())
    return false;
  if ((scheme == url::kHttpScheme || scheme == "ws") && IsLoopbackHost(url.host()))
    return true;
  const std::vector<std::string>& secure = GetContentSchemes().secure_schemes;
  return std::find(secure.begin(), secure.end(), scheme) != secure.end();
}

bool IsSecureContext(const RenderFrame* frame) {
  for (const RenderFrame* at = frame; at; at = at->parent()) {
    if (!IsPotentiallyTrustworthyUrl(DocumentUrl(at)))
      return false;
  }
  return true;
}

}  // namespace content
