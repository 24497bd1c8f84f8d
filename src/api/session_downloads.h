// The downloads scripts start: a session's downloadURL() and a contents object's, which both read
// their options here, and the details createInterruptedDownload() takes (docs/api/sessions.md).
//
//   // In a contents object's downloadURL(url[, options]):
//   StartScriptDownload(arguments, session, page, url);
//
// Threading: the main thread, in a handle scope with a context entered.
#ifndef SRC_API_SESSION_DOWNLOADS_H_
#define SRC_API_SESSION_DOWNLOADS_H_

#include <v8.h>

#include <optional>
#include <string>

#include "engine/content/download_manager.h"
#include "engine/v8/arguments.h"

namespace content {
class PageContents;
}

namespace brindlex {

class SessionContext;

// Downloads `url` in `session` for `page` (null: for no page), with the request headers of the
// options that the call's next argument may hold ({headers: {name: value}}). A URL that does not
// parse, or headers that are not all texts, throw a TypeError through `arguments` and download
// nothing. The session's will-download event follows once the response comes.
void StartScriptDownload(v8_helpers::Arguments* arguments,
                         SessionContext* session,
                         content::PageContents* page,
                         const std::string& url);

// What `options` holds of an interrupted download; nullopt after throwing an Error through
// `arguments` when its path, URL chain or length is missing, or its offset is not below its length
// (a TypeError for a relative path).
// A value that does not convert keeps its key's default.
std::optional<content::DownloadManager::InterruptedDownloadParams> InterruptedDownloadFromScript(
    v8_helpers::Arguments* arguments,
    v8::Local<v8::Object> options);

}  // namespace brindlex

#endif  // SRC_API_SESSION_DOWNLOADS_H_
