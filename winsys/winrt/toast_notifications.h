// The Windows runtime's toast notifications: the toast manager (its statics, reached through the
// activation factory of kToastNotificationManagerClassName), the toast notifier of an
// application, toasts made from XML documents by the toast factory (kToastNotificationClassName)
// and the notification history.
//
// Answers of the model:
// - RoGetActivationFactory: the manager statics for kToastNotificationManagerClassName, the toast
//   factory for kToastNotificationClassName; REGDB_E_CLASSNOTREG for any other name, and for both
//   while the test hook made the platform unavailable (as on a system without toasts).
// - GetTemplateContent: a fresh document of one of the four templates modelled (ToastText01,
//   ToastText02, ToastImageAndText01, ToastImageAndText02), with the system's empty text and
//   image elements; E_INVALIDARG for any other template.
// - CreateToastNotifier: a notifier for the application user model id given, or, with none, the
//   process's package (E_INVALIDARG without one: the model's processes have no package).
// - CreateToastNotification: a toast holding the document's XML as it is when the toast is made.
// - Show: the toast appears (testing/toast_testing.h lists it) and joins the application's
//   history; showing a toast twice fails (E_INVALIDARG). Hide: a shown toast leaves the screen and
//   its dismissed handlers hear ToastDismissalReason::kApplicationHidden; E_INVALIDARG for a toast
//   that is not on the screen.
// - The history's Remove(tag, group, application id): the entry goes; S_OK whether or not there
//   was one.
// - A toast's events are raised on a thread of the system, never on the caller's; the handlers
//   registered (add_*) hear them, in registration order, until removed by their token.
//
// Test hooks: winsys/testing/toast_testing.h (the toasts shown, and the user's clicks,
// dismissals, replies and action buttons).
//
// Threading: any thread; one lock guards the toasts and their handlers, never held while a
// handler runs.
#ifndef WINSYS_WINRT_TOAST_NOTIFICATIONS_H_
#define WINSYS_WINRT_TOAST_NOTIFICATIONS_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "winsys/com/hresult.h"
#include "winsys/winrt/hstring.h"
#include "winsys/winrt/xml_document.h"

namespace winsys {

inline constexpr std::u16string_view kToastNotificationManagerClassName =
    u"Windows.UI.Notifications.ToastNotificationManager";
inline constexpr std::u16string_view kToastNotificationClassName =
    u"Windows.UI.Notifications.ToastNotification";

// ToastTemplateType.
enum class ToastTemplateType : int32_t {
  kToastImageAndText01 = 0,
  kToastImageAndText02 = 1,
  kToastText01 = 4,
  kToastText02 = 5,
};

// ToastDismissalReason.
enum class ToastDismissalReason : int32_t {
  kUserCanceled = 0,
  kApplicationHidden = 1,
  kTimedOut = 2,
};

// EventRegistrationToken.
struct EventRegistrationToken {
  int64_t value = 0;
};

class ToastNotification;

// What the system tells a toast's handlers (the three typed event handler interfaces of a toast,
// in one object: the activated handler's argument is a plain object, the arguments text and the
// user's input of a toast's own inputs).
struct ToastActivatedArgs {
  std::u16string arguments;
  // (input id, text) of the toast's text inputs.
  std::u16string input_id;
  std::u16string input_text;
};

class ToastEventHandler {
 public:
  virtual ~ToastEventHandler() = default;
  virtual HRESULT Activated(ToastNotification* sender, const ToastActivatedArgs& args) = 0;
  virtual HRESULT Dismissed(ToastNotification* sender, ToastDismissalReason reason) = 0;
  virtual HRESULT Failed(ToastNotification* sender, HRESULT error) = 0;
};

// IToastNotification with IToastNotification2.
class ToastNotification {
 public:
  virtual ~ToastNotification() = default;
  virtual HRESULT add_Activated(std::shared_ptr<ToastEventHandler> handler,
                                EventRegistrationToken* token) = 0;
  virtual HRESULT remove_Activated(EventRegistrationToken token) = 0;
  virtual HRESULT add_Dismissed(std::shared_ptr<ToastEventHandler> handler,
                                EventRegistrationToken* token) = 0;
  virtual HRESULT remove_Dismissed(EventRegistrationToken token) = 0;
  virtual HRESULT add_Failed(std::shared_ptr<ToastEventHandler> handler,
                             EventRegistrationToken* token) = 0;
  virtual HRESULT remove_Failed(EventRegistrationToken token) = 0;
  virtual HRESULT put_Group(std::u16string_view group) = 0;
  virtual HRESULT put_Tag(std::u16string_view tag) = 0;
};

// IToastNotificationFactory.
class ToastNotificationFactory {
 public:
  virtual ~ToastNotificationFactory() = default;
  virtual HRESULT CreateToastNotification(const XmlDocument& content,
                                          std::shared_ptr<ToastNotification>* toast) = 0;
};

// IToastNotifier.
class ToastNotifier {
 public:
  virtual ~ToastNotifier() = default;
  virtual HRESULT Show(const std::shared_ptr<ToastNotification>& toast) = 0;
  virtual HRESULT Hide(const std::shared_ptr<ToastNotification>& toast) = 0;
};

// IToastNotificationHistory.
class ToastNotificationHistory {
 public:
  virtual ~ToastNotificationHistory() = default;
  virtual HRESULT Remove(std::u16string_view tag,
                         std::u16string_view group,
                         std::u16string_view application_id) = 0;
};

// IToastNotificationManagerStatics with IToastNotificationManagerStatics2.
class ToastNotificationManagerStatics {
 public:
  virtual ~ToastNotificationManagerStatics() = default;
  virtual HRESULT GetTemplateContent(ToastTemplateType type,
                                     std::unique_ptr<XmlDocument>* content) = 0;
  // An empty id: the process's package.
  virtual HRESULT CreateToastNotifier(std::u16string_view application_id,
                                      std::unique_ptr<ToastNotifier>* notifier) = 0;
  virtual HRESULT GetHistory(std::unique_ptr<ToastNotificationHistory>* history) = 0;
};

HRESULT RoGetActivationFactory(HSTRING class_id,
                               std::unique_ptr<ToastNotificationManagerStatics>* factory);
HRESULT RoGetActivationFactory(HSTRING class_id,
                               std::unique_ptr<ToastNotificationFactory>* factory);

}  // namespace winsys

#endif  // WINSYS_WINRT_TOAST_NOTIFICATIONS_H_
