/*
 * Connects the engine's Bluetooth requests to the application. A chooser request becomes a
 * BluetoothDevicePicker; a pairing request becomes a dictionary sent through the session's
 * PermissionArbiter, whose reply OnPairResponse() turns into a PairPromptResult for the engine's
 * callback. That callback travels inside the bound reply, not in a member, so prompts waiting at
 * the same time share no state.
 */
#include "src/browser/application_bluetooth_delegate.h"

#include <utility>

#include "engine/base/string_util.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/content/frame_host.h"
#include "engine/content/page_contents.h"
#include "src/browser/bluetooth_device_picker.h"
#include "src/browser/permission_arbiter.h"
#include "src/browser/session_context.h"

namespace brindlex {

// Keeps the identifier under the same key in pairing details and device objects; changing one
// constant alone stops the build.
static_assert(kPairingDeviceIdKey == kDeviceIdKey);
static_assert(kPairingKindKey.size() == 11 && kPairingPinKey.size() == 3);

std::string_view PairingKindText(content::BluetoothDelegate::PairingKind kind) {
  switch (kind) {
    case content::BluetoothDelegate::PairingKind::kConfirmOnly:
      return kPairingKindConfirm;
    case content::BluetoothDelegate::PairingKind::kConfirmPinMatch:
      return kPairingKindConfirmPin;
    case content::BluetoothDelegate::PairingKind::kProvidePin:
      return kPairingKindProvidePin;
    // Passkey kinds such as kProvidePasskey and kConfirmPasskey land here, as would a kind added
    // to the enum later.
    default:
      return kPairingKindUnknown;
  }
}

ApplicationBluetoothDelegate::ApplicationBluetoothDelegate() = default;
ApplicationBluetoothDelegate::~ApplicationBluetoothDelegate() = default;

std::unique_ptr<content::BluetoothChooser> ApplicationBluetoothDelegate::RunBluetoothChooser(
    content::FrameHost* frame,
    const content::BluetoothChooser::EventHandler& event_handler) {
  // A null frame still gets a picker, made with a null page; only the pairing prompt gives up
  // without one.
  return std::make_unique<BluetoothDevicePicker>(frame ? frame->GetPageContents() : nullptr,
                                                 event_handler);
}

void ApplicationBluetoothDelegate::ShowDevicePairPrompt(content::FrameHost* frame,
                                                        const std::u16string& device_identifier,
                                                        PairPromptCallback callback,
                                                        PairingKind pairing_kind,
                                                        const std::optional<std::u16string>& pin) {
  content::PageContents* page = frame ? frame->GetPageContents() : nullptr;
  if (!page)
    return;
  // The cast is unchecked: it relies on the page's browser context being a SessionContext.
  PermissionArbiter* arbiter =
      static_cast<SessionContext*>(page->GetBrowserContext())->GetPermissionArbiter();
  base::Value::Dict details;
  details.Set(kPairingDeviceIdKey, base::UTF16ToUTF8(device_identifier));
  details.Set(kPairingKindKey, std::string(PairingKindText(pairing_kind)));
  // With no PIN the key is left out, so the handler can tell that from an empty PIN.
  if (pin)
    details.Set(kPairingPinKey, base::UTF16ToUTF8(*pin));
  // The frame goes as an id, not a pointer, since the answer may come after the frame is gone.
  arbiter->AskBluetoothPairing(details, frame->GetGlobalId(),
                               base::BindOnce(&ApplicationBluetoothDelegate::OnPairResponse,
                                              weak_factory_.GetWeakPtr(), std::move(callback)));
}

void ApplicationBluetoothDelegate::OnPairResponse(PairPromptCallback callback,
                                                  base::Value::Dict response) {
  PairPromptResult result;
  // FindBool() gives no value for a missing key or a non-boolean such as the text "true"; both
  // then count as false and the status keeps its default.
  if (response.FindBool(kPairingConfirmedKey).value_or(false))
    result.status = PairPromptResult::Status::kSuccess;
  // Read outside the confirmation check, so a refusal with " 99 " still delivers "99".
  if (const std::string* pin = response.FindString(kPairingPinKey))
    result.pin = std::string(base::TrimWhitespaceASCII(*pin));
  std::move(callback).Run(result);
}

std::string ApplicationBluetoothDelegate::GetWebBluetoothDeviceId(
    content::FrameHost* frame,
    const std::string& device_address) {
  return std::string();
}

std::string ApplicationBluetoothDelegate::GetDeviceAddress(content::FrameHost* frame,
                                                           const std::string& device_id) {
  return std::string();
}

std::vector<std::string> ApplicationBluetoothDelegate::GetPermittedDevices(
    content::FrameHost* frame) {
  return {};
}

}  // namespace brindlex
