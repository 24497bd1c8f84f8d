/*
 * Shows notifications as Windows toasts. CreateToastPresenter gets the toast manager, a notifier
 * and an icon folder; the presenter then makes a toast object for each request. Show builds or
 * loads the XML document, creates the system toast, tags it, registers the event handler and hands
 * the toast to the notifier, in that order, since tag and handler must be in place before the
 * toast appears. Events come back through a forwarder that posts to the thread that called Show. A
 * step that fails reports and ends the toast object, so its path returns at once.
 */
#include "src/platform_win/windows_toast.h"

#include <openssl/evp.h>

#include <cinttypes>
#include <cstdio>
#include <utility>
#include <vector>

#include "engine/base/callback.h"
#include "engine/base/environment.h"
#include "engine/base/files.h"
#include "engine/base/location.h"
#include "engine/base/logging.h"
#include "engine/base/task_runner.h"
#include "engine/base/time.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/base/weak_ptr.h"
#include "engine/ui/png_codec.h"
#include "src/common/package_identity.h"
#include "src/platform_win/application_identity.h"
#include "src/platform_win/scoped_hstring.h"

namespace brindlex {

namespace {

using winsys::HRESULT;
using winsys::XmlDocument;
using winsys::XmlNode;

constexpr std::string_view kPresenterMadeLog =
    "A toast presenter was made, with a folder for icons.";
constexpr std::string_view kToastShownLog = "The toast was shown.";
constexpr std::string_view kToastActivatedLog = "Toast was activated.";
constexpr std::string_view kToastDismissedLog = "The toast is dismissed";
constexpr std::string_view kToastDismissLog = "Dismissing a toast.";
constexpr std::string_view kToastRemoveLog = "Removing a toast from the toast history.";
static_assert(kPresenterMadeLog.size() == 52 && kToastShownLog.size() == 20 &&
              kToastActivatedLog.size() == 20 && kToastDismissedLog.size() == 22 &&
              kToastDismissLog.size() == 19 && kToastRemoveLog.size() == 40);

// The toast content schema's names.
constexpr std::u16string_view kTextElement = u"text";
constexpr std::u16string_view kImageElement = u"image";
constexpr std::u16string_view kImageSourceAttribute = u"src";
constexpr std::u16string_view kActionsElement = u"actions";
constexpr std::u16string_view kActionElement = u"action";
constexpr std::u16string_view kAudioElement = u"audio";
// Not a schema name but the timeout_type value that asks for a reminder; the comparison is
// case-sensitive, so "Never" leaves an ordinary toast.
constexpr std::u16string_view kNeverTimeout = u"never";

// The environment is asked again on every call, and only for the variable's presence, not its
// value. The event forwarder calls this on system threads, so it must not come to rely on
// main-thread state.
void ToastDebugLog(std::string_view text) {
  if (base::Environment::Create()->HasVar(kNotificationDebugVariable))
    LOG(INFO) << text;
}

std::string FailureText(std::string_view message, HRESULT result) {
  return std::string(message) + std::string(kToastFailureSeparator) + std::to_string(result);
}

// The cast makes a negative code print as its 32-bit pattern: E_FAIL gives "0x80004005". That is
// ten characters and a terminator, so the 16-byte buffer holds every result. FailureText writes
// its codes in decimal instead.
std::string ErrorCodeText(HRESULT error) {
  char text[16];
  std::snprintf(text, sizeof(text), "0x%08" PRIX32, static_cast<uint32_t>(error));
  return text;
}

// `node` may be an element or, as in SetXmlImage, an attribute node. The text is appended to the
// children already there and replaces none, so the target should be empty beforehand.
HRESULT AppendText(XmlDocument* document, XmlNode node, std::u16string_view text) {
  XmlNode text_node;
  HRESULT result = document->CreateTextNode(text, &text_node);
  if (winsys::FAILED(result))
    return result;
  return document->AppendChild(node, text_node);
}

// The `index`-th text element gets `text`.
HRESULT SetXmlText(XmlDocument* document, uint32_t index, std::u16string_view text) {
  XmlNode element;
  HRESULT result = document->GetElementByTagName(kTextElement, index, &element);
  if (winsys::FAILED(result))
    return result;
  if (element.is_null())
    return winsys::E_FAIL;
  return AppendText(document, element, text);
}

// The template must already hold an image element with a src attribute: neither is created here,
// and a missing one gives E_FAIL. GetToastXml therefore calls this only after choosing an image
// template.
HRESULT SetXmlImage(XmlDocument* document, std::u16string_view icon_source) {
  XmlNode image;
  HRESULT result = document->GetElementByTagName(kImageElement, 0, &image);
  if (winsys::FAILED(result))
    return result;
  if (image.is_null())
    return winsys::E_FAIL;
  XmlNode source;
  result = document->GetAttributeNode(image, kImageSourceAttribute, &source);
  if (winsys::FAILED(result))
    return result;
  if (source.is_null())
    return winsys::E_FAIL;
  return AppendText(document, source, icon_source);
}

// A new element `name` appended to `parent`.
HRESULT AppendElement(XmlDocument* document,
                      XmlNode parent,
                      std::u16string_view name,
                      XmlNode* element) {
  HRESULT result = document->CreateElement(name, element);
  if (winsys::FAILED(result))
    return result;
  return document->AppendChild(parent, *element);
}

// Sets the scenario on the root, then adds an actions element with one system-handled dismiss
// button. Each element is attached before its attributes are set, so a failure midway leaves a
// half-built document, which GetToastXml discards.
HRESULT SetXmlScenarioReminder(XmlDocument* document) {
  XmlNode root;
  HRESULT result = document->GetDocumentElement(&root);
  if (winsys::FAILED(result))
    return result;
  if (root.is_null())
    return winsys::E_FAIL;
  result = document->SetAttribute(root, u"scenario", u"reminder");
  if (winsys::FAILED(result))
    return result;
  XmlNode actions;
  result = AppendElement(document, root, kActionsElement, &actions);
  if (winsys::FAILED(result))
    return result;
  XmlNode action;
  result = AppendElement(document, actions, kActionElement, &action);
  if (winsys::FAILED(result))
    return result;
  result = document->SetAttribute(action, u"activationType", u"system");
  if (winsys::FAILED(result))
    return result;
  result = document->SetAttribute(action, u"arguments", u"dismiss");
  if (winsys::FAILED(result))
    return result;
  return document->SetAttribute(action, u"content", u"Dismiss");
}

HRESULT SetXmlAudioSilent(XmlDocument* document) {
  XmlNode root;
  HRESULT result = document->GetDocumentElement(&root);
  if (winsys::FAILED(result))
    return result;
  if (root.is_null())
    return winsys::E_FAIL;
  XmlNode audio;
  result = AppendElement(document, root, kAudioElement, &audio);
  if (winsys::FAILED(result))
    return result;
  return document->SetAttribute(audio, u"silent", u"true");
}

// The outcome is in `*result`, and the caller must look at it before using the pointer: a class
// name that cannot be made gives E_FAIL and a null document without trying the activation.
std::unique_ptr<XmlDocument> NewXmlDocument(HRESULT* result) {
  std::unique_ptr<XmlDocument> document;
  ScopedHString name = HStringFromString16(winsys::kXmlDocumentClassName);
  *result = name.is_null() ? winsys::E_FAIL : winsys::ActivateXmlDocument(name.get(), &document);
  return document;
}

// Hears the system's events of one toast on the system's threads and posts each, bound to the
// toast's weak pointer, to the main thread. It touches nothing of the toast where it runs.
class ToastEventForwarder final : public winsys::ToastEventHandler {
 public:
  ToastEventForwarder(base::WeakPtr<PlatformNotification> toast,
                      std::shared_ptr<base::SingleThreadTaskRunner> main_thread)
      : toast_(std::move(toast)), main_thread_(std::move(main_thread)) {}

  // S_OK goes back to the system at once; what the main thread later does with the click cannot
  // change it. The weak pointer is only copied here, and the posted task does nothing if the toast
  // is gone by then.
  HRESULT Activated(winsys::ToastNotification*, const winsys::ToastActivatedArgs&) override {
    ToastDebugLog(kToastActivatedLog);
    main_thread_->PostTask(
        FROM_HERE, base::BindOnce(&PlatformNotification::NotificationReportClicked, toast_));
    return winsys::S_OK;
  }

  // The dismissal reason is not passed on, so a toast closed by the user and one that timed out
  // are reported alike.
  HRESULT Dismissed(winsys::ToastNotification*, winsys::ToastDismissalReason) override {
    ToastDebugLog(kToastDismissedLog);
    main_thread_->PostTask(
        FROM_HERE,
        base::BindOnce(&PlatformNotification::NotificationReportDismissed, toast_, false));
    return winsys::S_OK;
  }

  HRESULT Failed(winsys::ToastNotification*, HRESULT error) override {
    std::string text = std::string(kToastSystemFailurePrefix) + ErrorCodeText(error);
    ToastDebugLog(text);
    main_thread_->PostTask(
        FROM_HERE,
        base::BindOnce(&PlatformNotification::NotificationReportFailed, toast_, std::move(text)));
    return winsys::S_OK;
  }

 private:
  const base::WeakPtr<PlatformNotification> toast_;
  const std::shared_ptr<base::SingleThreadTaskRunner> main_thread_;
};

class WindowsToast final : public PlatformNotification {
 public:
  WindowsToast(NotificationDelegate* delegate, WindowsToastPresenter* presenter)
      : PlatformNotification(delegate, presenter), presenter_(presenter) {}

  // Works only on this object's own members. When the presenter is destroyed, its manager and
  // notifier go before the base class deletes the toasts, so presenter_ must not be used here.
  // toast_ is null if showing failed before the system toast was created.
  ~WindowsToast() override {
    if (toast_ && winsys::SUCCEEDED(toast_->remove_Activated(activated_token_)) &&
        winsys::SUCCEEDED(toast_->remove_Dismissed(dismissed_token_))) {
      toast_->remove_Failed(failed_token_);
    }
    toast_.reset();
    event_handler_.reset();
  }

  // PlatformNotification:
  void Show(const NotificationOptions& options) override {
    if (winsys::FAILED(ShowToastInternal(options)))
      return;  // Reported, and this toast is gone.
    ToastDebugLog(kToastShownLog);
    // Events are posted to this same thread, so one that arrives during Show waits in the queue
    // until the delegate has heard that the toast is shown.
    if (delegate())
      delegate()->OnNotificationShown();
  }

  void Dismiss() override {
    ToastDebugLog(kToastDismissLog);
    if (toast_)
      presenter_->notifier()->Hide(toast_);
  }

  // The tag, group and application id together name the history entry, so the first two must match
  // what ShowToastInternal sets on the toast. toast_ itself is not needed, and a missing history
  // or id ends the call without a report.
  void Remove() override {
    ToastDebugLog(kToastRemoveLog);
    std::unique_ptr<winsys::ToastNotificationHistory> history;
    ScopedHString application_id;
    if (winsys::FAILED(presenter_->manager()->GetHistory(&history)) ||
        !GetApplicationUserModelIdHString(&application_id)) {
      return;
    }
    history->Remove(base::UTF8ToUTF16(notification_id()), kToastGroup, application_id.text());
  }

 private:
  // Reports a failure and ends the toast: nothing of this object may be touched afterwards.
  HRESULT Fail(std::string text, HRESULT result) {
    ToastDebugLog(text);
    NotificationReportFailed(text);
    // Uses the parameter alone, since the report has ended this object. A success code becomes
    // E_FAIL, or Show would go on to call delegate() on a destroyed toast.
    return winsys::FAILED(result) ? result : winsys::E_FAIL;
  }

  // Returns success only once the notifier has taken the toast. Every failure leaves through Fail,
  // and its return must follow directly with no member access in between.
  HRESULT ShowToastInternal(const NotificationOptions& options) {
    std::unique_ptr<XmlDocument> document;
    HRESULT result = winsys::S_OK;
    if (!options.toast_xml.empty()) {
      document = NewXmlDocument(&result);
      if (winsys::SUCCEEDED(result))
        result = document->LoadXml(options.toast_xml);
      if (winsys::FAILED(result))
        return Fail(FailureText(kToastCustomXmlError, result), result);
    } else {
      const std::u16string icon_source =
          presenter_->SaveIconToFilesystem(options.icon, options.icon_url);
      std::string error;
      document = GetToastXml(presenter_->manager(), options.title, options.body, icon_source,
                             options.timeout_type, options.silent, &error);
      // The failing step's own code survives only inside the error text, where GetToastXml put it;
      // the caller sees E_FAIL.
      if (!document)
        return Fail(std::move(error), winsys::E_FAIL);
    }

    ScopedHString toast_class = HStringFromString16(winsys::kToastNotificationClassName);
    if (toast_class.is_null())
      return Fail(std::string(kToastClassNameError), winsys::E_FAIL);
    std::unique_ptr<winsys::ToastNotificationFactory> factory;
    result = winsys::RoGetActivationFactory(toast_class.get(), &factory);
    if (winsys::FAILED(result))
      return Fail(FailureText(kToastFactoryError, result), result);
    toast_.reset();
    result = factory->CreateToastNotification(*document, &toast_);
    if (winsys::FAILED(result))
      return Fail(FailureText(kToastCreateError, result), result);

    result = toast_->put_Group(kToastGroup);
    if (winsys::FAILED(result))
      return Fail(FailureText(kToastGroupError, result), result);
    result = toast_->put_Tag(base::UTF8ToUTF16(notification_id()));
    if (winsys::FAILED(result))
      return Fail(FailureText(kToastTagError, result), result);

    result = SetupToastCallbacks();
    if (winsys::FAILED(result))
      return Fail(FailureText(kToastHandlerError, result), result);

    result = presenter_->notifier()->Show(toast_);
    if (winsys::FAILED(result))
      return Fail(FailureText(kToastShowError, result), result);
    return winsys::S_OK;
  }

  // Must run on the main thread, whose task runner is captured here for the forwarder. The first
  // failing registration stops the rest, and the caller then ends the toast. The forwarder holds a
  // weak pointer, so a system toast that keeps the handler does not keep this object alive.
  HRESULT SetupToastCallbacks() {
    event_handler_ = std::make_shared<ToastEventForwarder>(
        GetWeakPtr(), base::SingleThreadTaskRunner::GetCurrentDefault());
    HRESULT result = toast_->add_Activated(event_handler_, &activated_token_);
    if (winsys::SUCCEEDED(result))
      result = toast_->add_Dismissed(event_handler_, &dismissed_token_);
    if (winsys::SUCCEEDED(result))
      result = toast_->add_Failed(event_handler_, &failed_token_);
    return result;
  }

  WindowsToastPresenter* const presenter_;
  winsys::EventRegistrationToken activated_token_;
  winsys::EventRegistrationToken dismissed_token_;
  winsys::EventRegistrationToken failed_token_;
  std::shared_ptr<winsys::ToastEventHandler> event_handler_;
  std::shared_ptr<winsys::ToastNotification> toast_;
};

// Gives 32 lowercase hex digits for any input, so a URL of whatever length or characters becomes a
// usable file name. The digest serves as a name only.
std::string Md5Hex(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  CHECK(EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr) == 1);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    // High half first: the byte 0xaf becomes "af".
    hex.push_back(kHex[digest[i] >> 4]);
    hex.push_back(kHex[digest[i] & 0xf]);
  }
  return hex;
}

}  // namespace

// Chooses the template first, because it decides how many text elements exist and whether there is
// an image; the filling steps then rely on that choice. A failure throws the partial document away
// with the local pointer.
std::unique_ptr<XmlDocument> GetToastXml(winsys::ToastNotificationManagerStatics* manager,
                                         std::u16string_view title,
                                         std::u16string_view body,
                                         std::u16string_view icon_source,
                                         std::u16string_view timeout_type,
                                         bool silent,
                                         std::string* error) {
  std::unique_ptr<XmlDocument> document;
  auto fail = [&](std::string_view message, HRESULT result) {
    *error = FailureText(message, result);
    return nullptr;
  };
  // Either text being empty gives the one-text form: title "" and body "B" use one text, "B",
  // while "T" and "B" fill elements 0 and 1. With an icon source, the same two cases take the
  // image templates.
  const bool one_text = title.empty() || body.empty();
  using Template = winsys::ToastTemplateType;
  const Template kind =
      one_text ? (icon_source.empty() ? Template::kToastText01 : Template::kToastImageAndText01)
               : (icon_source.empty() ? Template::kToastText02 : Template::kToastImageAndText02);
  HRESULT result = manager->GetTemplateContent(kind, &document);
  if (winsys::FAILED(result))
    return fail(one_text ? kToastOneTextTemplateError : kToastTwoTextTemplateError, result);
  if (one_text) {
    const std::u16string_view text = !title.empty()  ? title
                                     : !body.empty() ? body
                                                     : kToastPlaceholderText;
    result = SetXmlText(document.get(), 0, text);
    if (winsys::FAILED(result))
      return fail(kToastOneTextError, result);
  } else {
    result = SetXmlText(document.get(), 0, title);
    if (winsys::SUCCEEDED(result))
      result = SetXmlText(document.get(), 1, body);
    if (winsys::FAILED(result))
      return fail(kToastTwoTextError, result);
  }
  if (timeout_type == kNeverTimeout) {
    result = SetXmlScenarioReminder(document.get());
    if (winsys::FAILED(result))
      return fail(kToastReminderError, result);
  }
  if (silent) {
    result = SetXmlAudioSilent(document.get());
    if (winsys::FAILED(result))
      return fail(kToastSilentError, result);
  }
  // The same test chose an image template above, so the image element is there to fill.
  if (!icon_source.empty()) {
    result = SetXmlImage(document.get(), icon_source);
    if (winsys::FAILED(result))
      return fail(kToastImageError, result);
  }
  return document;
}

WindowsToastPresenter::WindowsToastPresenter(
    std::unique_ptr<winsys::ToastNotificationManagerStatics> manager,
    std::unique_ptr<winsys::ToastNotifier> notifier)
    : manager_(std::move(manager)), notifier_(std::move(notifier)) {}

// The validity test covers a presenter whose folder was never made, as when CreateToastPresenter
// gives up on it.
WindowsToastPresenter::~WindowsToastPresenter() {
  // The folder goes first; the host's destruction then deletes every live toast.
  if (icon_folder_.IsValid() && !icon_folder_.Delete())
    LOG(WARNING) << "the toast icon folder could not be deleted";
}

std::unique_ptr<PlatformNotification> WindowsToastPresenter::MakePlatformNotification(
    NotificationDelegate* delegate) {
  return std::make_unique<WindowsToast>(delegate, this);
}

// Tries in turn a file already there, a newly written PNG, the URL's text and an empty string. The
// empty result makes GetToastXml choose a template without an image.
std::u16string WindowsToastPresenter::SaveIconToFilesystem(const gfx::Bitmap& icon,
                                                           const url::Url& icon_url) {
  // A URL gives the same name each time, so later toasts share its file; without one, the
  // microseconds since the epoch serve as the name, such as 1700000000000000.png.
  const std::string name =
      (icon_url.is_valid()
           ? Md5Hex(icon_url.href())
           : std::to_string((base::Time::Now() - base::Time::UnixEpoch()).InMicroseconds())) +
      std::string(kToastIconExtension);
  const base::FilePath path = icon_folder_.GetPath().Append(name);
  // The bitmap is not looked at in this case: the first icon stored for a URL stays in use while
  // the folder exists.
  if (base::PathExists(path))
    return base::UTF8ToUTF16(path.value());
  std::vector<uint8_t> png;
  if (!icon.IsEmpty() && gfx::PngCodec::Encode(icon, /*discard_transparency=*/false, &png) &&
      base::WriteFile(path,
                      std::string_view(reinterpret_cast<const char*>(png.data()), png.size()))) {
    return base::UTF8ToUTF16(path.value());
  }
  return base::UTF8ToUTF16(icon_url.is_valid() ? icon_url.href() : std::string());
}

std::unique_ptr<NotificationHost> CreateToastPresenter() {
  ScopedHString manager_class = HStringFromString16(winsys::kToastNotificationManagerClassName);
  if (manager_class.is_null())
    return nullptr;
  std::unique_ptr<winsys::ToastNotificationManagerStatics> manager;
  if (winsys::FAILED(winsys::RoGetActivationFactory(manager_class.get(), &manager)))
    return nullptr;
  std::unique_ptr<winsys::ToastNotifier> notifier;
  // A packaged process passes an empty id, as its identity comes from the package; otherwise the
  // explicit application id is required, and without it there is no notifier.
  if (HasPackageIdentity()) {
    if (winsys::FAILED(manager->CreateToastNotifier(u"", &notifier)))
      return nullptr;
  } else {
    ScopedHString application_id;
    if (!GetApplicationUserModelIdHString(&application_id) ||
        winsys::FAILED(manager->CreateToastNotifier(application_id.text(), &notifier))) {
      return nullptr;
    }
  }
  // The constructor is private and open to this friend function, but not to std::make_unique,
  // hence the plain new.
  std::unique_ptr<WindowsToastPresenter> presenter(
      new WindowsToastPresenter(std::move(manager), std::move(notifier)));
  if (!presenter->icon_folder_.CreateUniqueTempDir())
    return nullptr;
  ToastDebugLog(kPresenterMadeLog);
  return presenter;
}

}  // namespace brindlex
