// Drag and drop: the data a drag carries (OSExchangeData) and the drag-and-drop client of a root
// window, which runs a drag until it ends.
//
// The model's client runs no nested loop: StartDragAndDrop records the drag (drags() reads them
// back) and ends it at once with no drop (operation 0).
//
// Ownership: the root window's native widget owns its client. Threading: UI thread.
#ifndef ENGINE_UI_DRAG_DROP_H_
#define ENGINE_UI_DRAG_DROP_H_

#include <optional>
#include <string>
#include <vector>

#include "engine/base/file_path.h"
#include "engine/ui/geometry.h"
#include "engine/ui/image.h"

namespace views {

class ToolkitWindow;

class OSExchangeData {
 public:
  struct FileInfo {
    base::FilePath path;
    base::FilePath display_name;
  };
  // What the drag image shows: a link's URL and title, or a file's name, with an icon.
  struct DragImage {
    std::string url;
    std::u16string title;
    gfx::MultiScaleImage icon;
  };

  void SetFilenames(std::vector<FileInfo> files) { files_ = std::move(files); }
  const std::vector<FileInfo>& filenames() const { return files_; }
  void SetDragImage(DragImage image) { drag_image_ = std::move(image); }
  const std::optional<DragImage>& drag_image() const { return drag_image_; }

 private:
  std::vector<FileInfo> files_;
  std::optional<DragImage> drag_image_;
};

enum DragOperation : int {
  DRAG_NONE = 0,
  DRAG_MOVE = 1 << 0,
  DRAG_COPY = 1 << 1,
  DRAG_LINK = 1 << 2,
};

enum class DragEventSource { kMouse, kTouch };

class DragDropClient {
 public:
  struct Drag {
    OSExchangeData data;
    ToolkitWindow* root_window = nullptr;
    ToolkitWindow* source_window = nullptr;
    gfx::Point screen_location;
    int allowed_operations = DRAG_NONE;
    DragEventSource source = DragEventSource::kMouse;
  };

  DragDropClient() = default;
  DragDropClient(const DragDropClient&) = delete;
  DragDropClient& operator=(const DragDropClient&) = delete;
  ~DragDropClient() = default;

  // Answers the operation that ended the drag.
  int StartDragAndDrop(OSExchangeData data,
                       ToolkitWindow* root_window,
                       ToolkitWindow* source_window,
                       const gfx::Point& screen_location,
                       int allowed_operations,
                       DragEventSource source);

  const std::vector<Drag>& drags() const { return drags_; }

 private:
  std::vector<Drag> drags_;
};

inline int DragDropClient::StartDragAndDrop(OSExchangeData data,
                                            ToolkitWindow* root_window,
                                            ToolkitWindow* source_window,
                                            const gfx::Point& screen_location,
                                            int allowed_operations,
                                            DragEventSource source) {
  drags_.push_back(
      {std::move(data), root_window, source_window, screen_location, allowed_operations, source});
  return DRAG_NONE;
}

}  // namespace views

#endif  // ENGINE_UI_DRAG_DROP_H_
