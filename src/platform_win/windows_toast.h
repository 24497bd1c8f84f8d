// Toast notifications: this platform's NotificationHost (WindowsToastPresenter) and
// PlatformNotification (WindowsToast). A toast is an XML document given to the process's toast
// notifier: a system template filled with the title, the body and the icon, or the application's
// own toastXml loaded whole. Every text reaches the document as a text node (or an attribute
// value), never as markup, so a title or body cannot add elements to the toast.
//
// Document of the templates (GetToastXml): one text (the title, else the body, else
// kToastPlaceholderText) when either is empty, two (title, body) when both are given; the
// image-and-text template when there is an icon (written as a PNG file into the presenter's
// folder, named after the icon URL's MD5 digest or, without a URL, the time); a timeout type of
// exactly "never" makes it a reminder with a dismiss button; silent adds silent audio. A custom
// toastXml ignores all of these.
//
// The system's activated, dismissed and failed events arrive on system threads and are posted to
// the main thread, each bound to a weak pointer of its toast: activated reports a click (the
// activation's arguments and input are not read: no reply or action reaches the delegate),
// dismissed reports a close and leaves the toast alive and marked dismissed, failed reports the
// failure (kToastSystemFailurePrefix and the result code) and ends the toast. A failing step of
// showing reports its message, kToastFailureSeparator and the result code, and ends the toast.
//
// With kNotificationDebugVariable set in the environment, each step writes an info line.
//
// Ownership: the browser client owns the presenter (EmbedderBrowserClient); the presenter owns
// its toasts (NotificationHost). Threading: the main thread, but for the event handler's posts.
#ifndef SRC_PLATFORM_WIN_WINDOWS_TOAST_H_
#define SRC_PLATFORM_WIN_WINDOWS_TOAST_H_

#include <memory>
#include <string>
#include <string_view>

#include "engine/base/file_path.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/ui/bitmap.h"
#include "engine/url/url.h"
#include "src/browser/notification_host.h"
#include "winsys/com/hresult.h"
#include "winsys/winrt/toast_notifications.h"

namespace brindlex {

inline constexpr std::string_view kNotificationDebugVariable = "BRINDLEX_DEBUG_NOTIFICATIONS";
static_assert(kNotificationDebugVariable.size() == 28);

inline constexpr std::u16string_view kToastGroup = u"Notifications";
inline constexpr std::u16string_view kToastPlaceholderText = u"New notification";
inline constexpr std::string_view kToastIconExtension = ".png";
static_assert(kToastIconExtension.size() == 4);

inline constexpr std::string_view kToastFailureSeparator = ", error ";
inline constexpr std::string_view kToastSystemFailurePrefix = "The system failed the toast: ";
static_assert(kToastFailureSeparator.size() == 8 && kToastSystemFailurePrefix.size() == 29);

// The fixed messages of the steps of showing a toast.
inline constexpr std::string_view kToastCustomXmlError = "Invalid toastXml";
inline constexpr std::string_view kToastTemplateDocumentError =
    "Failed to build the toast document";
inline constexpr std::string_view kToastClassNameError = "Cannot name the toast's class";
inline constexpr std::string_view kToastFactoryError = "Cannot get the toast class' factory";
inline constexpr std::string_view kToastCreateError = "Cannot create a toast for the document";
inline constexpr std::string_view kToastSecondInterfaceError =
    "Cannot query the toast for its group and tags";
inline constexpr std::string_view kToastGroupError = "Cannot set the toast's group";
inline constexpr std::string_view kToastTagError = "Cannot set the toast's tag";
inline constexpr std::string_view kToastHandlerError = "Cannot register toast handler";
inline constexpr std::string_view kToastShowError = "Cannot show a toast";
inline constexpr std::string_view kToastOneTextTemplateError =
    "Cannot get the one-text template of the toast manager";
inline constexpr std::string_view kToastTwoTextTemplateError =
    "Cannot get the two-text template of the toast manager";
inline constexpr std::string_view kToastOneTextError =
    "Cannot put the text into the one-text toast template";
inline constexpr std::string_view kToastTwoTextError =
    "Cannot put both texts in the two-text toast template";
inline constexpr std::string_view kToastReminderError =
    "Cannot make the toast a reminder with dismiss buttons";
inline constexpr std::string_view kToastSilentError =
    "Could not add a silent audio element to a toast XML";
inline constexpr std::string_view kToastImageError =
    "Cannot set the icon as the image source of toasts";
static_assert(kToastCustomXmlError.size() == 16 && kToastTemplateDocumentError.size() == 34 &&
              kToastClassNameError.size() == 29 && kToastFactoryError.size() == 35 &&
              kToastCreateError.size() == 38 && kToastSecondInterfaceError.size() == 45 &&
              kToastGroupError.size() == 28 && kToastTagError.size() == 26 &&
              kToastHandlerError.size() == 29 && kToastShowError.size() == 19);
static_assert(kToastOneTextTemplateError.size() == 53 && kToastTwoTextTemplateError.size() == 53 &&
              kToastOneTextError.size() == 52 && kToastTwoTextError.size() == 52 &&
              kToastReminderError.size() == 53 && kToastSilentError.size() == 51 &&
              kToastImageError.size() == 49);

// The toast document of the templates for these options (see above); on failure, the failing
// step's text in `*error` and null.
std::unique_ptr<winsys::XmlDocument> GetToastXml(winsys::ToastNotificationManagerStatics* manager,
                                                 std::u16string_view title,
                                                 std::u16string_view body,
                                                 std::u16string_view icon_source,
                                                 std::u16string_view timeout_type,
                                                 bool silent,
                                                 std::string* error);

class WindowsToastPresenter : public NotificationHost {
 public:
  ~WindowsToastPresenter() override;

  winsys::ToastNotificationManagerStatics* manager() const { return manager_.get(); }
  winsys::ToastNotifier* notifier() const { return notifier_.get(); }
  const base::FilePath& icon_folder() const { return icon_folder_.GetPath(); }

  // The image source of a toast's icon: a PNG file in the presenter's folder (one per icon URL,
  // written once), or the URL's text when the file cannot be written.
  std::u16string SaveIconToFilesystem(const gfx::Bitmap& icon, const url::Url& icon_url);

 protected:
  // NotificationHost:
  std::unique_ptr<PlatformNotification> MakePlatformNotification(
      NotificationDelegate* delegate) override;

 private:
  friend std::unique_ptr<NotificationHost> CreateToastPresenter();
  WindowsToastPresenter(std::unique_ptr<winsys::ToastNotificationManagerStatics> manager,
                        std::unique_ptr<winsys::ToastNotifier> notifier);

  std::unique_ptr<winsys::ToastNotificationManagerStatics> manager_;
  std::unique_ptr<winsys::ToastNotifier> notifier_;
  base::ScopedTempDir icon_folder_;
};

// The platform's presenter, or null when the system has no toasts for this process or the icon
// folder cannot be made. The browser client's factory (NotificationHostFactory).
std::unique_ptr<NotificationHost> CreateToastPresenter();

}  // namespace brindlex

#endif  // SRC_PLATFORM_WIN_WINDOWS_TOAST_H_
