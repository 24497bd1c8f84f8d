/*
 * Reads the script's options for two kinds of download and checks them before anything starts.
 * StartScriptDownload hands its result straight to the session's download manager, while
 * InterruptedDownloadFromScript only returns the parameters for its caller to use. Both report bad
 * input by throwing through the arguments object and then returning early, so a caller that gets
 * nullopt already has an exception pending.
 */
#include "src/api/session_downloads.h"

#include <cmath>
#include <utility>
#include <vector>

#include "engine/base/time.h"
#include "engine/url/url.h"
#include "engine/v8/converter.h"
#include "src/api/session_names.h"
#include "src/bindings/script_dictionary.h"
#include "src/bindings/script_list_converter.h"
#include "src/browser/session_context.h"

namespace brindlex {
namespace {

// A count of bytes from a script number: whole and not negative, else `fallback`.
int64_t ByteCountOf(double number, int64_t fallback) {
  // The range test comes before the cast because converting an out-of-range double to int64_t is
  // undefined. The upper bound is 2^53 - 1, the largest safe integer in script. A fraction is cut
  // off: 1500.7 gives 1500, while -1 or NaN gives the fallback.
  if (!std::isfinite(number) || number < 0 || number > 9007199254740991.0)
    return fallback;
  return static_cast<int64_t>(number);
}

}  // namespace

void StartScriptDownload(v8_helpers::Arguments* arguments,
                         SessionContext* session,
                         content::PageContents* page,
                         const std::string& url) {
  const url::Url parsed(url);
  if (!parsed.is_valid()) {
    arguments->ThrowTypeError(kDownloadUrlError);
    return;
  }
  content::DownloadManager::DownloadUrlParams params;
  params.url = parsed;
  params.page_contents = page;
  v8::Local<v8::Value> options = arguments->PeekNext();
  if (!options.IsEmpty() && options->IsObject()) {
    const ScriptDictionary dictionary(arguments->isolate(), options.As<v8::Object>());
    v8::Local<v8::Value> headers;
    // Absent headers are fine; present ones must convert as a whole, or the call throws before the
    // manager is reached.
    if (dictionary.Get(kDownloadHeadersKey, &headers) &&
        !StringMapFromValue(arguments->isolate(), headers, &params.request_headers)) {
      arguments->ThrowTypeError(kDownloadHeadersError);
      return;
    }
  }
  if (content::DownloadManager* manager = content::DownloadManager::ForContext(session))
    manager->DownloadUrl(std::move(params));
}

std::optional<content::DownloadManager::InterruptedDownloadParams> InterruptedDownloadFromScript(
    v8_helpers::Arguments* arguments,
    v8::Local<v8::Object> options) {
  const ScriptDictionary dictionary(arguments->isolate(), options);
  content::DownloadManager::InterruptedDownloadParams params;
  dictionary.Get(kInterruptedPathKey, &params.path);
  std::vector<std::string> chain;
  if (dictionary.Get(kInterruptedUrlChainKey, &chain)) {
    for (const std::string& text : chain) {
      const url::Url url(text);
      // A chain with a URL that does not parse is no chain to resume.
      if (!url.is_valid()) {
        // One bad URL empties the whole chain, so a good URL followed by a bad one leaves no
        // entries and ends in the missing-details error below.
        params.url_chain.clear();
        break;
      }
      params.url_chain.push_back(url);
    }
  }
  dictionary.Get(kInterruptedMimeTypeKey, &params.mime_type);
  double number = 0;
  if (dictionary.Get(kInterruptedOffsetKey, &number))
    params.received_bytes = ByteCountOf(number, 0);
  // An unusable length becomes 0, which the check below treats as missing: -5 ends in the same
  // error as 0.
  if (dictionary.Get(kInterruptedLengthKey, &number))
    params.total_bytes = ByteCountOf(number, 0);
  dictionary.Get(kInterruptedLastModifiedKey, &params.last_modified);
  dictionary.Get(kInterruptedETagKey, &params.etag);
  params.start_time = base::Time::Now();
  if (dictionary.Get(kInterruptedStartTimeKey, &number) && std::isfinite(number)) {
    // 0 is no time at all.
    params.start_time = number == 0 ? base::Time() : base::Time::FromSecondsSinceUnixEpoch(number);
  }
  // The offset is not tested here, since 0 received bytes is a valid place to resume from.
  if (params.path.empty() || params.url_chain.empty() || params.total_bytes == 0) {
    arguments->ThrowError(kInterruptedMissingError);
    return std::nullopt;
  }
  // A relative path would land wherever the process happens to run.
  if (!params.path.IsAbsolute()) {
    arguments->ThrowTypeError(kDownloadPathError);
    return std::nullopt;
  }
  // Something must be left to fetch: offset 499 of length 500 passes, 500 of 500 throws.
  if (params.received_bytes >= params.total_bytes) {
    arguments->ThrowError(kInterruptedOffsetError);
    return std::nullopt;
  }
  return params;
}

}  // namespace brindlex
