// Test hooks of the content layer's state: which main function a process type runs, the
// secure-origin allowlist, the registered web-UI controller factories, and a page's file access.
// They are defined beside the state they change; nothing in the engine or the runtime calls them.
//
// Threading: the primary thread, before or between the runs they change.
#ifndef ENGINE_CONTENT_TESTING_CONTENT_TEST_API_H_
#define ENGINE_CONTENT_TESTING_CONTENT_TEST_API_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/main_function_params.h"

namespace content {

class PageContents;

// The main function that MainRunnerRun() runs for `process_type` ("" for the browser main) until
// it is reset with a null function.
using MainFunction = std::function<int(MainFunctionParams)>;
void SetMainFunctionForTesting(std::string_view process_type, MainFunction main_function);

// Replaces the process's secure-origin allowlist.
void SetSecureOriginAllowlistForTesting(std::vector<std::string> allowlist);

// Forgets every registered web-UI controller factory.
void ClearWebUiControllerFactoriesForTesting();

// From its next document on, the file: documents of `page` and of the pages it opens share the
// file:// origin and read each other, as the embedder's web setting for it lets them: for tests
// whose pages, written as files, stand for documents of one site.
void AllowFileAccessFromFilesForTesting(PageContents* page);

}  // namespace content

#endif  // ENGINE_CONTENT_TESTING_CONTENT_TEST_API_H_
