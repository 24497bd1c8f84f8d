/*
 * Chooses the native widget for toolkit widgets that come without one, and starts drags of local
 * files. The two parts share no state: the delegate works on the init parameters it is handed, and
 * StartFileDrag finds its drag client through the view's root window.
 */
#include "src/ui/toolkit_delegate.h"

#include "engine/base/logging.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/ui/drag_drop.h"
#include "engine/ui/native_widget.h"
#include "engine/ui/screen.h"
#include "engine/ui/toolkit_window.h"

namespace brindlex {

ToolkitDelegate::ToolkitDelegate() = default;

ToolkitDelegate::~ToolkitDelegate() = default;

void ToolkitDelegate::OnBeforeWidgetInit(views::Widget::InitParams* params, views::Widget* widget) {
  // A native widget chosen by the widget's creator is kept.
  if (params->native_widget)
    return;
  using Type = views::Widget::InitParams::Type;
  // Having a parent is not enough: a parented menu or tooltip still becomes a desktop widget, so
  // it is not confined to the parent's window.
  bool child = params->parent && params->type != Type::kMenu && params->type != Type::kTooltip;
  params->native_widget = new views::NativeWidget(
      child ? views::NativeWidget::Kind::kChild : views::NativeWidget::Kind::kDesktop, widget);
}

std::unique_ptr<views::ViewsDelegate> CreateToolkitDelegate() {
  return std::make_unique<ToolkitDelegate>();
}

void StartFileDrag(const std::vector<base::FilePath>& files,
                   const gfx::MultiScaleImage& icon,
                   views::ToolkitWindow* view) {
  // Checked before the view, so an empty list stops the process even when there is nothing to drag
  // from; front() below relies on it.
  CHECK(!files.empty()) << "a file drag carries at least one file ";
  views::ToolkitWindow* root = view ? view->GetRootWindow() : nullptr;
  views::DragDropClient* client = root ? root->drag_drop_client() : nullptr;
  if (!client)
    return;
  views::OSExchangeData data;
  views::OSExchangeData::DragImage image;
  // Only the first file names the drag: for b.txt and c.txt the title is "b.txt", while both paths
  // are carried.
  image.title = base::UTF8ToUTF16(files.front().BaseName().value());
  image.icon = icon;
  data.SetDragImage(std::move(image));
  std::vector<views::OSExchangeData::FileInfo> infos;
  for (const base::FilePath& path : files)
    infos.push_back({path, base::FilePath()});
  data.SetFilenames(std::move(infos));
  client->StartDragAndDrop(std::move(data), root, view,
                           display::Screen::GetScreen()->GetCursorScreenPoint(),
                           views::DRAG_COPY | views::DRAG_LINK, views::DragEventSource::kMouse);
}

}  // namespace brindlex
