// A page's file chooser (an <input type=file> activated): what it asks for, and the listener
// through which the embedder answers with the chosen files or a cancel.
//
// Threading: values; the listener on the UI thread.
#ifndef ENGINE_CONTENT_FILE_CHOOSER_PARAMS_H_
#define ENGINE_CONTENT_FILE_CHOOSER_PARAMS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/file_path.h"
#include "engine/url/url.h"

namespace content {

struct FileChooserParams {
  enum class Mode : int32_t {
    // One existing file.
    kOpen = 0,
    // Several existing files.
    kOpenMultiple = 1,
    // A folder, every file below it uploaded.
    kUploadFolder = 2,
    // A file name to save to.
    kSave = 3,
  };

  Mode mode = Mode::kOpen;
  std::u16string title;
  base::FilePath default_file_name;
  // The input's accept list: extensions (".txt") and MIME types ("image/*"), lower-cased.
  std::vector<std::u16string> accept_types;
  bool need_local_path = true;
  // The document that asked.
  url::Url requestor;
};

struct FileChooserFileInfo {
  base::FilePath file_path;
  // The name the page sees; empty: the path's base name.
  std::u16string display_name;
};

// Answers a file chooser. The first answer counts; later ones are ignored. A listener that goes
// unanswered answers as cancelled when the last reference to it goes, so the page never waits
// for ever.
class FileSelectListener {
 public:
  virtual ~FileSelectListener() = default;

  // `base_dir` is the chosen folder for kUploadFolder, else empty.
  virtual void FileSelected(std::vector<FileChooserFileInfo> files,
                            const base::FilePath& base_dir,
                            FileChooserParams::Mode mode) = 0;
  virtual void FileSelectionCanceled() = 0;
};

}  // namespace content

#endif  // ENGINE_CONTENT_FILE_CHOOSER_PARAMS_H_
