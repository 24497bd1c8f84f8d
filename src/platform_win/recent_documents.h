// The application's documents in the shell's recent-documents list, grouped under its
// application user model id (application_identity.h).
//
// Threading: main thread.
#ifndef SRC_PLATFORM_WIN_RECENT_DOCUMENTS_H_
#define SRC_PLATFORM_WIN_RECENT_DOCUMENTS_H_

#include "engine/base/file_path.h"

namespace brindlex {

// A path that names no existing file or folder is not added; nothing is reported.
void AddToRecentDocuments(const base::FilePath& path);
void ClearRecentDocumentList();

}  // namespace brindlex

#endif  // SRC_PLATFORM_WIN_RECENT_DOCUMENTS_H_
