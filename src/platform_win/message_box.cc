#include "src/platform_win/message_box.h"

#include <map>
#include <memory>

#include "engine/base/lock.h"
#include "engine/base/logging.h"
#include "engine/base/string_util.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/ui/icon_util.h"
#include "src/browser/lifecycle_controller.h"
#include "src/platform_win/dialog_thread.h"
#include "src/platform_win/owner_window.h"
#include "src/startup/application_info.h"
#include "winsys/dialogs/task_dialog.h"

namespace brindlex {

namespace {

// Custom buttons are numbered from here; the system's common buttons use small ids.
constexpr int kCustomButtonIdBase = 100;

// The slot values besides a window handle.
constexpr uintptr_t kSlotReserved = ~uintptr_t{0};        // the window does not exist yet
constexpr uintptr_t kSlotCloseRequested = ~uintptr_t{1};  // closed before its window existed
constexpr uintptr_t kSlotClosed = ~uintptr_t{2};          // the window is gone

// The box types 1 to 4: information, warning, error, question (which the system shows with the
// information icon).
constexpr uint16_t kTypeIcons[] = {winsys::TD_INFORMATION_ICON, winsys::TD_WARNING_ICON,
                                   winsys::TD_ERROR_ICON, winsys::TD_INFORMATION_ICON};

struct CommonButton {
  std::u16string_view name;
  winsys::DWORD flag;
  int result_id;
};

constexpr CommonButton kCommonButtons[] = {
    {u"ok", winsys::TDCBF_OK_BUTTON, winsys::IDOK},
    {u"yes", winsys::TDCBF_YES_BUTTON, winsys::IDYES},
    {u"no", winsys::TDCBF_NO_BUTTON, winsys::IDNO},
    {u"cancel", winsys::TDCBF_CANCEL_BUTTON, winsys::IDCANCEL},
    {u"retry", winsys::TDCBF_RETRY_BUTTON, winsys::IDRETRY},
    {u"close", winsys::TDCBF_CLOSE_BUTTON, winsys::IDCLOSE},
};

const CommonButton* FindCommonButton(std::u16string_view text) {
  std::u16string lower(text);
  for (char16_t& c : lower) {
    if (c >= u'A' && c <= u'Z')
      c = static_cast<char16_t>(c - u'A' + u'a');
  }
  for (const CommonButton& button : kCommonButtons) {
    if (lower == button.name)
      return &button;
  }
  return nullptr;
}

base::Lock& SlotLock() {
  static base::Lock* const lock = new base::Lock;
  return *lock;
}

// Main thread only.
using OpenMessageBoxMap = std::map<int32_t, std::shared_ptr<MessageBoxWindowSlot>>;
OpenMessageBoxMap& OpenMessageBoxes() {
  static OpenMessageBoxMap* const boxes = new OpenMessageBoxMap;
  return *boxes;
}

uint64_t NextGeneration() {
  static uint64_t generation = 0;
  return ++generation;
}

std::u16string ApplicationTitle() {
  if (LifecycleController* controller = LifecycleControllerGet())
    return base::UTF8ToUTF16(controller->LifecycleGetName());
  return base::UTF8ToUTF16(ApplicationNameGet());
}

winsys::HRESULT TaskDialogCreatedCallback(winsys::HWND window,
                                          winsys::UINT notification,
                                          winsys::WPARAM,
                                          winsys::LPARAM,
                                          winsys::LONG_PTR data);

}  // namespace

// The window cell that an open box with an id shares between the main thread (which may close
// it) and its dialog thread (which fills in the window once it exists). Guarded by SlotLock().
class MessageBoxWindowSlot {
 public:
  explicit MessageBoxWindowSlot(uint64_t generation) : generation_(generation) {}

  uint64_t generation() const { return generation_; }

  // On the dialog thread, when the box's window exists.
  void OnDialogCreated(winsys::HWND window) {
    base::AutoLock hold(SlotLock());
    if (value_ == kSlotReserved) {
      value_ = reinterpret_cast<uintptr_t>(window);
    } else if (value_ == kSlotCloseRequested) {
      winsys::SendMessage(window, winsys::WM_CLOSE, 0, 0);
    } else {
      LOG(ERROR) << "a message box's window was made twice ";
    }
  }

  // On the dialog thread, once the box's window is gone: its handle must not be used again (it
  // may name another window by then), however late a close comes.
  void OnDialogClosed() {
    base::AutoLock hold(SlotLock());
    value_ = kSlotClosed;
  }

  // On the main thread.
  void RequestClose() {
    base::AutoLock hold(SlotLock());
    if (value_ == kSlotReserved)
      value_ = kSlotCloseRequested;
    else if (value_ != kSlotCloseRequested && value_ != kSlotClosed)
      winsys::SendMessage(reinterpret_cast<winsys::HWND>(value_), winsys::WM_CLOSE, 0, 0);
  }

 private:
  const uint64_t generation_;
  uintptr_t value_ = kSlotReserved;
};

namespace {

winsys::HRESULT TaskDialogCreatedCallback(winsys::HWND window,
                                          winsys::UINT notification,
                                          winsys::WPARAM,
                                          winsys::LPARAM,
                                          winsys::LONG_PTR data) {
  if (notification == winsys::TDN_CREATED)
    reinterpret_cast<MessageBoxWindowSlot*>(data)->OnDialogCreated(window);
  return winsys::S_OK;
}

void OnMessageBoxClosed(std::optional<int32_t> id,
                        uint64_t generation,
                        MessageBoxCallback callback,
                        uint64_t packed_result) {
  if (id) {
    OpenMessageBoxMap& boxes = OpenMessageBoxes();
    auto it = boxes.find(*id);
    // A newer box under the same id keeps its entry.
    if (it != boxes.end() && it->second->generation() == generation)
      boxes.erase(it);
  }
  const MessageBoxResult result = MessageBoxResult::Unpack(packed_result);
  std::move(callback).Run(result.button, result.checkbox_checked);
}

}  // namespace

uint64_t MessageBoxResult::Pack() const {
  return static_cast<uint32_t>(button) | (uint64_t{checkbox_checked} << 32);
}

MessageBoxResult MessageBoxResult::Unpack(uint64_t packed) {
  return {static_cast<int32_t>(static_cast<uint32_t>(packed)), ((packed >> 32) & 1) != 0};
}

MessageBoxResult ShowTaskDialog(winsys::HWND owner,
                                int32_t type,
                                const TaskDialogTexts& texts,
                                int32_t default_id,
                                int32_t cancel_id,
                                bool no_link,
                                bool checkbox_checked,
                                const gfx::MultiScaleImage& icon,
                                MessageBoxWindowSlot* slot) {
  winsys::TASKDIALOGCONFIG config;
  config.size = winsys::kTaskDialogConfigSize;
  // Escape, Alt+F4 and the close box dismiss the box even without a cancel button.
  config.flags = winsys::TDF_ALLOW_DIALOG_CANCELLATION | winsys::TDF_SIZE_TO_CONTENT;
  config.parent = owner;

  const std::u16string title = texts.title.empty() ? ApplicationTitle() : texts.title;
  config.window_title = title.c_str();

  winsys::HICON custom_icon = nullptr;
  if (!icon.IsEmpty())
    custom_icon = gfx::CreateIconFromBitmap(icon.AsBitmap());
  if (custom_icon) {
    config.main_icon = custom_icon;
    config.flags |= winsys::TDF_USE_HICON_MAIN;
  } else if (type >= 1 && type <= 4) {
    config.main_icon_id = kTypeIcons[type - 1];
  }

  if (!texts.detail.empty()) {
    config.main_instruction = texts.message.c_str();
    config.content = texts.detail.c_str();
  } else {
    config.content = texts.message.c_str();
  }

  if (!texts.checkbox_label.empty()) {
    config.verification_text = texts.checkbox_label.c_str();
    if (checkbox_checked)
      config.flags |= winsys::TDF_VERIFICATION_FLAG_CHECKED;
  }

  // Each button's id in the dialog; common buttons report the system's id, which maps back to
  // the button's index (the later of two buttons with the same common name).
  std::vector<winsys::TASKDIALOG_BUTTON> custom_buttons;
  std::map<int, int32_t> common_result_to_index;
  std::vector<int> dialog_ids;
  for (size_t i = 0; i < texts.buttons.size(); ++i) {
    const int custom_id = kCustomButtonIdBase + static_cast<int>(i);
    const CommonButton* common = no_link ? nullptr : FindCommonButton(texts.buttons[i]);
    if (common) {
      config.common_buttons |= common->flag;
      common_result_to_index[common->result_id] = static_cast<int32_t>(i);
      dialog_ids.push_back(common->result_id);
    } else {
      custom_buttons.push_back({custom_id, texts.buttons[i].c_str()});
      dialog_ids.push_back(custom_id);
    }
  }
  if (!custom_buttons.empty()) {
    config.buttons = custom_buttons.data();
    config.button_count = static_cast<winsys::UINT>(custom_buttons.size());
    if (!no_link)
      config.flags |= winsys::TDF_USE_COMMAND_LINKS;
  }
  // The default button by its id in the dialog, whether common or custom.
  if (default_id >= 0 && static_cast<size_t>(default_id) < dialog_ids.size())
    config.default_button = dialog_ids[default_id];

  if (slot) {
    config.callback = &TaskDialogCreatedCallback;
    config.callback_data = reinterpret_cast<winsys::LONG_PTR>(slot);
  }

  int pressed = 0;
  bool verification = false;
  const bool shown =
      winsys::SUCCEEDED(winsys::TaskDialogIndirect(&config, &pressed, nullptr, &verification));
  if (custom_icon)
    winsys::DestroyIcon(custom_icon);
  if (!shown)
    return {cancel_id, false};

  MessageBoxResult result{cancel_id, verification};
  if (auto it = common_result_to_index.find(pressed); it != common_result_to_index.end())
    result.button = it->second;
  else if (pressed >= kCustomButtonIdBase)
    result.button = pressed - kCustomButtonIdBase;
  return result;
}

MessageBoxResult RunMessageBox(const MessageBoxSettings& settings,
                               winsys::HWND owner,
                               MessageBoxWindowSlot* slot) {
  TaskDialogTexts texts;
  for (const std::string& button : settings.buttons)
    texts.buttons.push_back(base::UTF8ToUTF16(button));
  texts.title = base::UTF8ToUTF16(settings.title);
  texts.message = base::UTF8ToUTF16(settings.message);
  texts.detail = base::UTF8ToUTF16(settings.detail);
  texts.checkbox_label = base::UTF8ToUTF16(settings.checkbox_label);
  return ShowTaskDialog(owner, settings.type, texts, settings.default_id, settings.cancel_id,
                        settings.no_link, settings.checkbox_checked, settings.icon, slot);
}

MessageBoxResult ShowMessageBoxSync(const MessageBoxSettings& settings) {
  return RunMessageBox(settings, OwnerWindowHandle(settings.parent_window), nullptr);
}

MessageBoxCloser::MessageBoxCloser(std::weak_ptr<MessageBoxWindowSlot> slot)
    : slot_(std::move(slot)) {}

void MessageBoxCloser::Close() const {
  if (std::shared_ptr<MessageBoxWindowSlot> slot = slot_.lock())
    slot->RequestClose();
}

MessageBoxCloser ShowMessageBoxAsync(const MessageBoxSettings& settings,
                                     MessageBoxCallback callback) {
  // Every box gets a slot, so that its closer can reach it; only a box with an id is listed.
  const uint64_t generation = NextGeneration();
  auto slot = std::make_shared<MessageBoxWindowSlot>(generation);
  if (settings.id) {
    OpenMessageBoxMap& boxes = OpenMessageBoxes();
    if (boxes.count(*settings.id))
      CloseMessageBox(*settings.id);
    boxes[*settings.id] = slot;
  }
  MessageBoxCloser closer(slot);
  const winsys::HWND owner = OwnerWindowHandle(settings.parent_window);
  RunOnDialogThread<uint64_t>(
      base::BindOnce(
          [](MessageBoxSettings settings, winsys::HWND owner,
             std::shared_ptr<MessageBoxWindowSlot> slot) {
            const uint64_t result = RunMessageBox(settings, owner, slot.get()).Pack();
            if (slot)
              slot->OnDialogClosed();
            return result;
          },
          settings, owner, std::move(slot)),
      base::BindOnce(&OnMessageBoxClosed, settings.id, generation, std::move(callback)));
  return closer;
}

void CloseMessageBox(int32_t id) {
  OpenMessageBoxMap& boxes = OpenMessageBoxes();
  auto it = boxes.find(id);
  if (it == boxes.end()) {
    LOG(ERROR) << kNoMessageBoxForIdMessage;
    return;
  }
  it->second->RequestClose();
}

void ShowErrorBox(std::u16string_view title, std::u16string_view content) {
  TaskDialogTexts texts;
  texts.title = std::u16string(kErrorBoxTitle);
  texts.message = std::u16string(title);
  texts.detail = std::u16string(content);
  ShowTaskDialog(nullptr, 3, texts, -1, 0, false, false, gfx::MultiScaleImage(), nullptr);
}

}  // namespace brindlex
