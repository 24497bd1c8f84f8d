/*
 * Keeps menu items in a vector and answers index-based reads from it; for state that can change,
 * it turns the index into a command id and asks the delegate. The insert methods funnel into one
 * checked insertion, and later items shift up as one goes in. Texts live in three maps keyed by
 * command id, so they do not depend on position and items of equal id share them. Opening and
 * closing walk the observer list by index, while removals leave null slots that are swept after
 * the walk.
 */
#include "src/browser/script_menu_model.h"

#include <algorithm>
#include <utility>

#include "engine/base/logging.h"

namespace brindlex {

ScriptMenuModel::ScriptMenuModel(ScriptMenuDelegate* delegate) : delegate_(delegate) {}

ScriptMenuModel::~ScriptMenuModel() = default;

void ScriptMenuModel::InsertItemAt(size_t index, Item item) {
  // An index equal to the size appends. A larger one has to stop here, before an iterator past the
  // end is formed.
  CHECK(index <= items_.size());
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
}

void ScriptMenuModel::InsertCommandAt(size_t index, int command_id, std::u16string label) {
  // Fields left out of the braces keep their defaults: group id -1, an empty icon and a null
  // submenu.
  InsertItemAt(index, {TYPE_COMMAND, command_id, std::move(label)});
}

void ScriptMenuModel::InsertCheckAt(size_t index, int command_id, std::u16string label) {
  InsertItemAt(index, {TYPE_CHECK, command_id, std::move(label)});
}

void ScriptMenuModel::InsertRadioAt(size_t index,
                                    int command_id,
                                    std::u16string label,
                                    int group_id) {
  InsertItemAt(index, {TYPE_RADIO, command_id, std::move(label), group_id});
}

void ScriptMenuModel::InsertSeparatorAt(size_t index) {
  // Separators carry the toolkit's "no command" id.
  InsertItemAt(index, {TYPE_SEPARATOR, -1});
}

void ScriptMenuModel::InsertSubmenuAt(size_t index,
                                      int command_id,
                                      std::u16string label,
                                      ScriptMenuModel* submenu) {
  Item item{TYPE_SUBMENU, command_id, std::move(label)};
  item.submenu = submenu;
  InsertItemAt(index, std::move(item));
}

void ScriptMenuModel::SetIconAt(size_t index, gfx::MultiScaleImage icon) {
  items_.at(index).icon = std::move(icon);
}

void ScriptMenuModel::Clear() {
  // Only the items go. The texts stay under their command ids, so an item inserted later with the
  // same id reads them again.
  items_.clear();
}

// The first match wins, so later items of the same id are not found this way. Separators share the
// id -1.
std::optional<size_t> ScriptMenuModel::GetIndexOfCommandId(int command_id) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].command_id == command_id)
      return i;
  }
  return std::nullopt;
}

std::map<int, std::u16string>& ScriptMenuModel::TextsOf(CommandText which) {
  switch (which) {
    case CommandText::kFirst:
      return command_texts_1_;
    case CommandText::kSecond:
      return command_texts_2_;
    // Leaves the switch for the return below it, so that each path through the function returns a
    // map.
    case CommandText::kThird:
      break;
  }
  return command_texts_3_;
}

const std::map<int, std::u16string>& ScriptMenuModel::TextsOf(CommandText which) const {
  // The cast only lets both overloads share one switch; the other overload picks a map and changes
  // nothing.
  return const_cast<ScriptMenuModel*>(this)->TextsOf(which);
}

void ScriptMenuModel::SetCommandTextAt(CommandText which, size_t index, std::u16string text) {
  // Creates the entry or overwrites it, for each item with this command id. An index past the end
  // throws from `at()` in GetCommandIdAt().
  TextsOf(which)[GetCommandIdAt(index)] = std::move(text);
}

std::u16string ScriptMenuModel::GetCommandTextAt(CommandText which, size_t index) const {
  const std::map<int, std::u16string>& texts = TextsOf(which);
  // Uses `find()` because `operator[]` would insert an empty text and cannot be called on a const
  // map.
  auto it = texts.find(GetCommandIdAt(index));
  return it == texts.end() ? std::u16string() : it->second;
}

bool ScriptMenuModel::WorksWhenHiddenAt(size_t index) const {
  return delegate_ && delegate_->ShouldCommandIdWorkWhenHidden(GetCommandIdAt(index));
}

bool ScriptMenuModel::GetAcceleratorWithDefaultAt(size_t index,
                                                  ui::Accelerator* accelerator) const {
  // `true` asks for the role's default as well; GetAcceleratorAt() passes false and so gets only
  // what the command sets itself.
  return delegate_ &&
         delegate_->GetAcceleratorForCommandIdWithParams(GetCommandIdAt(index), true, accelerator);
}

bool ScriptMenuModel::ShouldRegisterAcceleratorAt(size_t index) const {
  // Without a delegate an item counts as registered, enabled and visible, but as unchecked,
  // without an accelerator and not working when hidden.
  return !delegate_ || delegate_->ShouldRegisterAcceleratorForCommandId(GetCommandIdAt(index));
}

int ScriptMenuModel::GetGroupIdAt(size_t index) const {
  return items_.at(index).group_id;
}

const gfx::MultiScaleImage& ScriptMenuModel::GetIconAt(size_t index) const {
  return items_.at(index).icon;
}

void ScriptMenuModel::AddObserver(ScriptMenuModelObserver* observer) {
  observers_.push_back(observer);
}

void ScriptMenuModel::RemoveObserver(ScriptMenuModelObserver* observer) {
  // Erasing here would shift later observers down, and a walk in progress in MenuWillShow() or
  // MenuWillClose() would skip one. The null slot goes when the next walk ends.
  std::replace(observers_.begin(), observers_.end(), observer,
               static_cast<ScriptMenuModelObserver*>(nullptr));
}

size_t ScriptMenuModel::GetItemCount() const {
  return items_.size();
}

ui::MenuModel::ItemType ScriptMenuModel::GetTypeAt(size_t index) const {
  return items_.at(index).type;
}

int ScriptMenuModel::GetCommandIdAt(size_t index) const {
  return items_.at(index).command_id;
}

std::u16string ScriptMenuModel::GetLabelAt(size_t index) const {
  return items_.at(index).label;
}

bool ScriptMenuModel::IsEnabledAt(size_t index) const {
  return !delegate_ || delegate_->IsCommandIdEnabled(GetCommandIdAt(index));
}

bool ScriptMenuModel::IsVisibleAt(size_t index) const {
  return !delegate_ || delegate_->IsCommandIdVisible(GetCommandIdAt(index));
}

bool ScriptMenuModel::IsItemCheckedAt(size_t index) const {
  return delegate_ && delegate_->IsCommandIdChecked(GetCommandIdAt(index));
}

bool ScriptMenuModel::GetAcceleratorAt(size_t index, ui::Accelerator* accelerator) const {
  return delegate_ &&
         delegate_->GetAcceleratorForCommandIdWithParams(GetCommandIdAt(index), false, accelerator);
}

ScriptMenuModel* ScriptMenuModel::GetSubmenuModelAt(size_t index) const {
  // Null for items other than those made by InsertSubmenuAt().
  return items_.at(index).submenu;
}

void ScriptMenuModel::ActivatedAt(size_t index, int event_flags) {
  if (delegate_)
    delegate_->ExecuteCommand(GetCommandIdAt(index), event_flags);
}

void ScriptMenuModel::MenuWillShow() {
  if (delegate_)
    delegate_->WillOpenMenu();
  // By index, so that observers added meanwhile are told in the same pass; removed ones are
  // nulled out and skipped.
  for (size_t i = 0; i < observers_.size(); ++i) {
    if (observers_[i])
      observers_[i]->OnMenuWillShow();
  }
  // Swept only after the loop, since erasing inside it would move observers into positions already
  // visited.
  std::erase(observers_, nullptr);
}

// Only the observers hear of closing; the delegate has no call for it.
void ScriptMenuModel::MenuWillClose() {
  for (size_t i = 0; i < observers_.size(); ++i) {
    if (observers_[i])
      observers_[i]->OnMenuWillClose();
  }
  std::erase(observers_, nullptr);
}

std::u16string AcceleratorDisplayText(const ui::Accelerator& accelerator) {
  const int code = accelerator.key_code();
  std::u16string key;
  if ((code >= ui::VKEY_A && code <= ui::VKEY_Z) || (code >= ui::VKEY_0 && code <= ui::VKEY_9)) {
    // Letter and digit key codes equal the ASCII codes of the uppercase letter or digit, so the
    // code is the character: VKEY_Z gives "Z".
    key = std::u16string(1, static_cast<char16_t>(code));
  } else if (code >= ui::VKEY_F1 && code <= ui::VKEY_F24) {
    // Counts from 1: VKEY_F1 + 10 gives 11, written as the digits '1' and '1', while F5 skips the
    // tens digit. The range ends at 24, so two digits are enough.
    const int number = code - ui::VKEY_F1 + 1;
    key = u"F";
    if (number >= 10)
      key += static_cast<char16_t>(u'0' + number / 10);
    key += static_cast<char16_t>(u'0' + number % 10);
  } else if (accelerator.shifted_char()) {
    key = std::u16string(1, *accelerator.shifted_char());
  } else {
    switch (code) {
      case ui::VKEY_BACK:
        key = u"Backspace";
        break;
      case ui::VKEY_TAB:
        key = u"Tab";
        break;
      case ui::VKEY_RETURN:
        key = u"Enter";
        break;
      case ui::VKEY_ESCAPE:
        key = u"Esc";
        break;
      case ui::VKEY_SPACE:
        key = u"Space";
        break;
      case ui::VKEY_LEFT:
        key = u"Left";
        break;
      case ui::VKEY_UP:
        key = u"Up";
        break;
      case ui::VKEY_RIGHT:
        key = u"Right";
        break;
      case ui::VKEY_DOWN:
        key = u"Down";
        break;
      case ui::VKEY_DELETE:
        key = u"Del";
        break;
      case ui::VKEY_OEM_PLUS:
        key = u"Plus";
        break;
      default:
        // Returns before the modifiers are added, so a key without a name gives an empty text and
        // not a dangling "Ctrl+".
        return std::u16string();
    }
  }
  std::u16string text;
  const int modifiers = accelerator.modifiers();
  if (modifiers & ui::EF_CONTROL_DOWN)
    text += u"Ctrl+";
  if (modifiers & ui::EF_ALT_DOWN)
    text += u"Alt+";
  if (modifiers & ui::EF_ALTGR_DOWN)
    text += u"AltGr+";
  // The shifted character already implies Shift: Ctrl and Shift with '?' reads "Ctrl+?", not
  // "Ctrl+Shift+?".
  if ((modifiers & ui::EF_SHIFT_DOWN) && !accelerator.shifted_char())
    text += u"Shift+";
  if (modifiers & ui::EF_COMMAND_DOWN)
    text += u"Win+";
  return text + key;
}

}  // namespace brindlex
