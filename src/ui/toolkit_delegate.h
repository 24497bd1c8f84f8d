// ToolkitDelegate: the process-wide delegate the toolkit asks about every widget it makes. It
// decides the widget's native kind: a child inside its parent's native window for a parented
// widget, a desktop widget with its own native window for everything else (menus and tooltips
// always).
//
// StartFileDrag starts a drag of local files from a page: the first file's name and the icon on
// the drag image, every path in order, copy and link allowed; it returns when the drag ends.
//
// Ownership: the toolkit start-up hook makes the delegate once in the main process and owns it.
// Threading: UI thread.
#ifndef SRC_UI_TOOLKIT_DELEGATE_H_
#define SRC_UI_TOOLKIT_DELEGATE_H_

#include <map>
#include <memory>
#include <vector>

#include "engine/base/file_path.h"
#include "engine/base/weak_ptr.h"
#include "engine/ui/image.h"
#include "engine/ui/views_delegate.h"

namespace views {
class ToolkitWindow;
}

namespace brindlex {

class ToolkitDelegate : public views::ViewsDelegate {
 public:
  ToolkitDelegate();
  ToolkitDelegate(const ToolkitDelegate&) = delete;
  ToolkitDelegate& operator=(const ToolkitDelegate&) = delete;
  ~ToolkitDelegate() override;

  // views::ViewsDelegate:
  void OnBeforeWidgetInit(views::Widget::InitParams* params, views::Widget* widget) override;

 private:
  // TODO: the delegate's Windows operations (app-bar edges by monitor) keep their state here.
  std::map<int64_t, int> appbar_edges_;
  base::WeakPtrFactory<ToolkitDelegate> weak_factory_{this};
};

// A new delegate, as the start-up stages' toolkit hook makes it.
std::unique_ptr<views::ViewsDelegate> CreateToolkitDelegate();

// `files` must not be empty. Nothing happens for a view without root window or drag client.
void StartFileDrag(const std::vector<base::FilePath>& files,
                   const gfx::MultiScaleImage& icon,
                   views::ToolkitWindow* view);

}  // namespace brindlex

#endif  // SRC_UI_TOOLKIT_DELEGATE_H_
