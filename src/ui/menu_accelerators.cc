#include "src/ui/menu_accelerators.h"

namespace brindlex {

bool GetMenuItemAccelerator(ui::MenuModel* model,
                            size_t index,
                            bool use_default,
                            ui::Accelerator* accelerator) {
  return model && index < model->GetItemCount() && model->GetAcceleratorAt(index, accelerator);
}

void BuildAcceleratorTable(AcceleratorTable* table, ui::MenuModel* model) {
  if (!model)
    return;
  for (size_t i = 0; i < model->GetItemCount(); ++i) {
    if (model->GetTypeAt(i) == ui::MenuModel::TYPE_SUBMENU) {
      BuildAcceleratorTable(table, model->GetSubmenuModelAt(i));
      continue;
    }
    ui::Accelerator accelerator;
    // The item met last in the walk keeps an accelerator that several items have.
    if (GetMenuItemAccelerator(model, i, true, &accelerator))
      (*table)[accelerator] = {model, i};
  }
}

bool RunAcceleratorFromTable(const AcceleratorTable& table, const ui::Accelerator& accelerator) {
  auto it = table.find(accelerator);
  if (it == table.end())
    return false;
  auto [model, index] = it->second;
  // A disabled item does not run, and the key stays unhandled.
  if (!model->IsEnabledAt(index))
    return false;
  // The accelerator's modifiers are the activation's event flags (it holds no key-only flags).
  model->ActivatedAt(index, accelerator.modifiers());
  return true;
}

}  // namespace brindlex
