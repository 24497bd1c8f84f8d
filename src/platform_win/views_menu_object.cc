#include "src/platform_win/views_menu_object.h"

#include <utility>
#include <vector>

#include "engine/ui/menu_runner.h"
#include "engine/ui/screen.h"
#include "src/api/window_object.h"
#include "src/ui/host_window.h"

namespace brindlex {

// One popup over one window: the toolkit's menu filled from the model, its runner, and the
// completion that runs once when the runner reports the close.
class ViewsMenuObject::Popup : public views::MenuModelAdapter {
 public:
  Popup(ui::MenuModel* model, base::OnceClosure closed)
      : views::MenuModelAdapter(model), root_(this), closed_(std::move(closed)) {
    BuildMenu(&root_);
    runner_ = std::make_unique<views::MenuRunner>(
        &root_, views::MenuRunner::CONTEXT_MENU | views::MenuRunner::HAS_MNEMONICS);
  }

  views::MenuRunner* runner() { return runner_.get(); }

  // views::MenuDelegate:
  void OnMenuClosed(views::MenuItemView* menu) override {
    // Runs at most once, however often the runner reports the close; may delete this popup.
    if (closed_)
      std::move(closed_).Run();
  }

 private:
  views::MenuItemView root_;
  std::unique_ptr<views::MenuRunner> runner_;
  base::OnceClosure closed_;
};

ViewsMenuObject::ViewsMenuObject() = default;

ViewsMenuObject::~ViewsMenuObject() {
  // The popups close without their completions: the weak pointers go first.
  weak_factory_.InvalidateWeakPtrs();
  popups_.clear();
}

MenuObject* ViewsMenuObject::Create() {
  return new ViewsMenuObject();
}

void ViewsMenuObject::ShowPopupAt(WindowObject* window,
                                  int32_t x,
                                  int32_t y,
                                  int32_t positioning_item,
                                  content::ContextMenuParams::SourceType source_type,
                                  base::OnceClosure closed) {
  HostWindow* host = window->host_window();
  if (!host || !host->widget())
    return;
  gfx::Point position;
  if (x != -1 && y != -1) {
    const gfx::Rect content = host->GetContentAreaBounds();
    position = gfx::Point(content.x() + x, content.y() + y);
  } else {
    position = display::Screen::GetScreen()->GetCursorScreenPoint();
  }
  const int32_t window_id = window->id();
  base::OnceClosure on_closed =
      base::BindOnce(&ViewsMenuObject::OnPopupClosed, weak_factory_.GetWeakPtr(), window_id,
                     HoldWrapperUntil(std::move(closed)));
  // A popup already over this window closes first (its completion runs).
  popups_.erase(window_id);
  auto popup = std::make_unique<Popup>(model(), std::move(on_closed));
  views::MenuRunner* runner = popup->runner();
  popups_[window_id] = std::move(popup);
  runner->RunMenuAt(host->widget(), nullptr, gfx::Rect(position, gfx::Size()),
                    views::MenuRunner::Anchor::kTopLeft,
                    static_cast<views::MenuRunner::SourceType>(
                        std::min<int32_t>(static_cast<int32_t>(source_type), 3)));
}

void ViewsMenuObject::OnPopupClosed(int32_t window_id, base::OnceClosure closed) {
  auto it = popups_.find(window_id);
  if (it != popups_.end()) {
    // The runner is still reporting: it goes on a later turn.
    base::SequencedTaskRunner::GetCurrentDefault()->DeleteSoon(FROM_HERE, std::move(it->second));
    popups_.erase(it);
  }
  std::move(closed).Run();
}

void ViewsMenuObject::ClosePopupAt(int32_t window_id) {
  if (auto it = popups_.find(window_id); it != popups_.end()) {
    it->second->runner()->Cancel();
    return;
  }
  if (window_id != -1)
    return;
  std::vector<int32_t> ids;
  for (const auto& [id, popup] : popups_)
    ids.push_back(id);
  for (int32_t id : ids) {
    if (auto it = popups_.find(id); it != popups_.end())
      it->second->runner()->Cancel();
  }
}

}  // namespace brindlex
