/*
 * Answers requests for extension URLs by turning host and path into a file path. LoadNow() checks
 * the scheme, the extension, its root folder and the path in that order, and only a request that
 * passes all four reaches the file loader. Load() wraps it and posts the answer. The creating
 * functions at the end build the same factory; the one for sub-resources finds the browser context
 * through the render process.
 */
#include "engine/extensions/extension_url_loader_factory.h"

#include <utility>

#include "engine/base/file_path.h"
#include "engine/base/location.h"
#include "engine/base/task_runner.h"
#include "engine/content/default_url_loader_factory.h"
#include "engine/content/render_process_host.h"
#include "engine/extensions/extension_registry.h"
#include "engine/net/net_errors.h"
#include "engine/url/url.h"

namespace extensions {

namespace {

// False when a segment of `url_path` would lead out of the folder it is resolved in: ".." (also
// percent-encoded) or a segment that holds a separator once decoded ("%2F", a NUL).
bool AppendUrlPathInside(const base::FilePath& root,
                         std::string_view url_path,
                         base::FilePath* path) {
  // The path is split at '/' before each piece is decoded, so an encoded separator shows up inside
  // a segment instead of silently adding one. For "a/%2e%2e/b" the second segment decodes to ".."
  // and the call fails. `path` is written only on success.
  base::FilePath result = root;
  while (!url_path.empty()) {
    const size_t slash = url_path.find('/');
    const std::string segment = url::PercentDecode(url_path.substr(0, slash));
    url_path = slash == std::string_view::npos ? std::string_view() : url_path.substr(slash + 1);
    // The leading slash of "/popup.html" yields an empty first segment, which is skipped, as are
    // doubled slashes.
    if (segment.empty() || segment == ".")
      continue;
    // The explicit length 3 keeps the NUL in the search set; without it the view would end before
    // the NUL and hold just the slash and the backslash.
    if (segment == ".." || segment.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos)
      return false;
    result = result.Append(segment);
  }
  *path = std::move(result);
  return true;
}

}  // namespace

ExtensionURLLoaderFactory::ExtensionURLLoaderFactory(content::BrowserContext* browser_context,
                                                     std::string_view extension_scheme)
    : browser_context_(browser_context), extension_scheme_(extension_scheme) {}

bool ExtensionURLLoaderFactory::CanServe(const content::ResourceRequest& request) {
  return request.url.SchemeIs(extension_scheme_);
}

void ExtensionURLLoaderFactory::Load(const content::ResourceRequest& request, Callback callback) {
  // LoadNow() runs before anything is posted, so the registry counts as it stands at this call,
  // not when the callback runs.
  content::PostURLLoaderResult(std::move(callback), LoadNow(request));
}

content::URLLoaderResult ExtensionURLLoaderFactory::LoadNow(
    const content::ResourceRequest& request) const {
  if (!request.url.SchemeIs(extension_scheme_))
    return content::URLLoaderFailure(net::ERR_UNKNOWN_URL_SCHEME);
  const ExtensionRegistry* registry = ExtensionRegistry::Get(browser_context_);
  // The host is the extension id. The entry is used only within this call, because a later change
  // to the registry may invalidate the pointer.
  const EnabledExtension* extension = registry ? registry->GetEnabled(request.url.host()) : nullptr;
  if (!extension)
    return content::URLLoaderFailure(net::ERR_BLOCKED_BY_CLIENT);
  // Without this test the URL's path would be appended to an empty root.
  if (extension->root.empty())
    return content::URLLoaderFailure(net::ERR_FILE_NOT_FOUND);
  base::FilePath path;
  if (!AppendUrlPathInside(extension->root, request.url.path(), &path))
    return content::URLLoaderFailure(net::ERR_ACCESS_DENIED);
  return content::DefaultURLLoaderFactory::LoadFileNow(path);
}

std::unique_ptr<content::URLLoaderFactory> CreateExtensionNavigationURLLoaderFactory(
    content::BrowserContext* browser_context,
    std::string_view extension_scheme) {
  return std::make_unique<ExtensionURLLoaderFactory>(browser_context, extension_scheme);
}

std::unique_ptr<content::URLLoaderFactory> CreateExtensionServiceWorkerScriptURLLoaderFactory(
    content::BrowserContext* browser_context,
    std::string_view extension_scheme) {
  return std::make_unique<ExtensionURLLoaderFactory>(browser_context, extension_scheme);
}

std::unique_ptr<content::URLLoaderFactory> MaybeCreateExtensionSubresourceURLLoaderFactory(
    int render_process_id,
    int /*render_frame_id*/,
    std::string_view extension_scheme) {
  content::RenderProcessHost* host = content::RenderProcessHost::FromID(render_process_id);
  if (!host || !host->GetBrowserContext())
    return nullptr;
  // The factory holds the browser context and not the process host, so it is the context that has
  // to outlive it.
  return std::make_unique<ExtensionURLLoaderFactory>(host->GetBrowserContext(), extension_scheme);
}

}  // namespace extensions
