/*
 * Models the toast platform inside the process. Activation hands out a manager, which makes
 * notifiers, histories and template documents, and a factory, which turns a document's XML into a
 * toast. Showing a toast appends a record to one shared area; hiding it, or a test call that
 * activates, dismisses or fails it, finds that record, changes its state and raises the matching
 * event. One mutex guards the records, the counters and every toast's group, tag and handlers. It
 * is released before handlers run, so a handler may call back into the toast or notifier.
 */
#include "winsys/winrt/toast_notifications.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "winsys/testing/toast_testing.h"

namespace winsys {

namespace {

std::atomic<bool> g_platform_unavailable{false};

enum class ToastEvent { kActivated, kDismissed, kFailed };

struct Registration {
  ToastEvent event;
  int64_t token;
  std::shared_ptr<ToastEventHandler> handler;
};

class ModelToast;

// Holds the toast weakly, so the area does not keep it alive and the record outlives it. The raw
// pointer serves only for comparison and counts only while the weak one has not expired, since a
// new toast can get a freed one's address.
struct ShownToast {
  std::weak_ptr<ModelToast> toast;
  const ModelToast* identity = nullptr;
  testing::ToastRecord record;
};

// The system's side: every toast shown, and the counter of registration tokens.
struct ToastArea {
  std::mutex lock;
  // Entries are appended and never erased, so the order is the order of showing, and ids stay
  // findable after a toast has left the screen.
  std::vector<ShownToast> shown;
  uint64_t next_id = 1;
  int64_t next_token = 1;
};

// Made on first use and never destroyed, so the lock and records stay usable by code that runs
// during process exit.
ToastArea& Area() {
  static ToastArea* area = new ToastArea;
  return *area;
}

class ModelToast final : public ToastNotification {
 public:
  explicit ModelToast(std::u16string xml) : xml_(std::move(xml)) {}

  const std::u16string& xml() const { return xml_; }
  // Takes the area's lock, which is not recursive, so code that already holds it must not call
  // this or tag().
  std::u16string group() const {
    std::lock_guard<std::mutex> hold(Area().lock);
    return group_;
  }
  std::u16string tag() const {
    std::lock_guard<std::mutex> hold(Area().lock);
    return tag_;
  }

  // The handlers of `event`, copied under the area's lock (which the caller holds).
  std::vector<std::shared_ptr<ToastEventHandler>> HandlersLocked(ToastEvent event) const {
    // Shared pointers let a handler survive its removal between this copy and the call; such a
    // handler is still called for this event.
    std::vector<std::shared_ptr<ToastEventHandler>> handlers;
    for (const Registration& registration : registrations_) {
      if (registration.event == event)
        handlers.push_back(registration.handler);
    }
    return handlers;
  }

  // ToastNotification:
  HRESULT add_Activated(std::shared_ptr<ToastEventHandler> handler,
                        EventRegistrationToken* token) override {
    return Add(ToastEvent::kActivated, std::move(handler), token);
  }
  HRESULT remove_Activated(EventRegistrationToken token) override {
    return Remove(ToastEvent::kActivated, token);
  }
  HRESULT add_Dismissed(std::shared_ptr<ToastEventHandler> handler,
                        EventRegistrationToken* token) override {
    return Add(ToastEvent::kDismissed, std::move(handler), token);
  }
  HRESULT remove_Dismissed(EventRegistrationToken token) override {
    return Remove(ToastEvent::kDismissed, token);
  }
  HRESULT add_Failed(std::shared_ptr<ToastEventHandler> handler,
                     EventRegistrationToken* token) override {
    return Add(ToastEvent::kFailed, std::move(handler), token);
  }
  HRESULT remove_Failed(EventRegistrationToken token) override {
    return Remove(ToastEvent::kFailed, token);
  }
  HRESULT put_Group(std::u16string_view group) override {
    std::lock_guard<std::mutex> hold(Area().lock);
    group_ = group;
    return S_OK;
  }
  HRESULT put_Tag(std::u16string_view tag) override {
    std::lock_guard<std::mutex> hold(Area().lock);
    tag_ = tag;
    return S_OK;
  }

 private:
  HRESULT Add(ToastEvent event,
              std::shared_ptr<ToastEventHandler> handler,
              EventRegistrationToken* token) {
    if (!handler || !token)
      return E_INVALIDARG;
    std::lock_guard<std::mutex> hold(Area().lock);
    // Tokens come from one counter for all toasts and events and start at 1, so a zero token
    // matches no registration.
    token->value = Area().next_token++;
    registrations_.push_back({event, token->value, std::move(handler)});
    return S_OK;
  }

  HRESULT Remove(ToastEvent event, EventRegistrationToken token) {
    std::lock_guard<std::mutex> hold(Area().lock);
    // The event must match too: a token from add_Activated() given to remove_Dismissed() removes
    // nothing and gives E_INVALIDARG.
    auto found = std::find_if(
        registrations_.begin(), registrations_.end(), [&](const Registration& registration) {
          return registration.event == event && registration.token == token.value;
        });
    if (found == registrations_.end())
      return E_INVALIDARG;
    registrations_.erase(found);
    return S_OK;
  }

  const std::u16string xml_;
  std::u16string group_;
  std::u16string tag_;
  std::vector<Registration> registrations_;
};

// Runs `raise` on a thread of the system and waits for it: handlers never run on the caller's
// thread.
void RaiseOnSystemThread(std::function<void()> raise) {
  // Because of the join, `raise` may refer to the caller's locals. The caller must hold no lock
  // that a handler needs, or both threads wait forever.
  std::thread(std::move(raise)).join();
}

// Changes the state of the shown toast that `match` finds, when it is on the screen, and raises
// `event` to its handlers with `raise`. False when no such toast is on the screen.
bool ChangeAndRaise(const std::function<bool(const ShownToast&)>& match,
                    testing::ToastState state,
                    ToastEvent event,
                    const std::function<void(ToastEventHandler*, ToastNotification*)>& raise) {
  // Declared outside the locked block, so that these references are dropped after the lock is
  // released; a last reference would otherwise run the toast's and handlers' destructors under it.
  std::shared_ptr<ModelToast> toast;
  std::vector<std::shared_ptr<ToastEventHandler>> handlers;
  {
    std::lock_guard<std::mutex> hold(Area().lock);
    auto found = std::find_if(Area().shown.begin(), Area().shown.end(), match);
    // A toast leaves kShown once and never returns to it, so it gets at most one of these events:
    // after ActivateToast(1) succeeds, DismissToast(1) gives false.
    if (found == Area().shown.end() || found->record.state != testing::ToastState::kShown)
      return false;
    found->record.state = state;
    toast = found->toast.lock();
    if (toast)
      handlers = toast->HandlersLocked(event);
  }
  // With the toast object gone there is no one to tell, but the state has changed, so this still
  // counts as success.
  if (!toast)
    return true;
  RaiseOnSystemThread([&] {
    for (const std::shared_ptr<ToastEventHandler>& handler : handlers)
      raise(handler.get(), toast.get());
  });
  return true;
}

std::function<bool(const ShownToast&)> WithId(uint64_t id) {
  return [id](const ShownToast& shown) { return shown.record.id == id; };
}

class ModelNotifier final : public ToastNotifier {
 public:
  explicit ModelNotifier(std::u16string application_id)
      : application_id_(std::move(application_id)) {}

  HRESULT Show(const std::shared_ptr<ToastNotification>& toast) override {
    // The cast holds only for toasts made by ModelToastFactory; another implementation of the
    // interface must not be passed in.
    auto* model = static_cast<ModelToast*>(toast.get());
    if (!model)
      return E_INVALIDARG;
    // Read before the lock below is taken, since both getters take the same lock and would
    // deadlock inside it.
    const std::u16string group = model->group();
    const std::u16string tag = model->tag();
    std::lock_guard<std::mutex> hold(Area().lock);
    for (const ShownToast& shown : Area().shown) {
      // Hidden and finished toasts stay in the list, so a toast object can be shown only once; a
      // second showing needs a new object. An expired entry with the same address belongs to a
      // former toast.
      if (shown.identity == model && !shown.toast.expired())
        return E_INVALIDARG;
    }
    ShownToast shown;
    shown.toast = std::static_pointer_cast<ModelToast>(toast);
    shown.identity = model;
    shown.record.id = Area().next_id++;
    shown.record.application_id = application_id_;
    shown.record.group = group;
    shown.record.tag = tag;
    shown.record.xml = model->xml();
    shown.record.in_history = true;
    Area().shown.push_back(std::move(shown));
    return S_OK;
  }

  HRESULT Hide(const std::shared_ptr<ToastNotification>& toast) override {
    const ToastNotification* target = toast.get();
    const bool hidden = ChangeAndRaise(
        [target](const ShownToast& shown) {
          return shown.identity == target && !shown.toast.expired();
        },
        testing::ToastState::kHidden, ToastEvent::kDismissed,
        [](ToastEventHandler* handler, ToastNotification* sender) {
          handler->Dismissed(sender, ToastDismissalReason::kApplicationHidden);
        });
    return hidden ? S_OK : E_INVALIDARG;
  }

 private:
  const std::u16string application_id_;
};

class ModelHistory final : public ToastNotificationHistory {
 public:
  HRESULT Remove(std::u16string_view tag,
                 std::u16string_view group,
                 std::u16string_view application_id) override {
    std::lock_guard<std::mutex> hold(Area().lock);
    for (ShownToast& shown : Area().shown) {
      // Compares the values recorded at Show() and marks every match, not just the first. The
      // state stays as it is and no event is raised; finding no match is still S_OK.
      if (shown.record.tag == tag && shown.record.group == group &&
          shown.record.application_id == application_id) {
        shown.record.in_history = false;
      }
    }
    return S_OK;
  }
};

// The system's templates, with their empty texts and images.
std::u16string_view TemplateXml(ToastTemplateType type) {
  switch (type) {
    case ToastTemplateType::kToastImageAndText01:
      return u"<toast><visual><binding template=\"ToastImageAndText01\"><image id=\"1\" "
             u"src=\"\"/><text id=\"1\"></text></binding></visual></toast>";
    case ToastTemplateType::kToastImageAndText02:
      return u"<toast><visual><binding template=\"ToastImageAndText02\"><image id=\"1\" "
             u"src=\"\"/><text id=\"1\"></text><text id=\"2\"></text></binding></visual></toast>";
    case ToastTemplateType::kToastText01:
      return u"<toast><visual><binding template=\"ToastText01\"><text "
             u"id=\"1\"></text></binding></visual></toast>";
    case ToastTemplateType::kToastText02:
      return u"<toast><visual><binding template=\"ToastText02\"><text id=\"1\"></text><text "
             u"id=\"2\"></text></binding></visual></toast>";
  }
  // Reached for a value outside the four cases; GetTemplateContent() turns the empty text into
  // E_INVALIDARG.
  return {};
}

class ModelManager final : public ToastNotificationManagerStatics {
 public:
  HRESULT GetTemplateContent(ToastTemplateType type,
                             std::unique_ptr<XmlDocument>* content) override {
    const std::u16string_view xml = TemplateXml(type);
    if (xml.empty() || !content)
      return E_INVALIDARG;
    std::unique_ptr<XmlDocument> document;
    HRESULT result = ActivateXmlDocumentOfClass(&document);
    if (FAILED(result))
      return result;
    // Loaded into a local document first, so `*content` stays untouched when activation or loading
    // fails.
    result = document->LoadXml(xml);
    if (FAILED(result))
      return result;
    *content = std::move(document);
    return S_OK;
  }

  HRESULT CreateToastNotifier(std::u16string_view application_id,
                              std::unique_ptr<ToastNotifier>* notifier) override {
    if (!notifier || application_id.empty())
      return E_INVALIDARG;
    *notifier = std::make_unique<ModelNotifier>(std::u16string(application_id));
    return S_OK;
  }

  HRESULT GetHistory(std::unique_ptr<ToastNotificationHistory>* history) override {
    if (!history)
      return E_POINTER;
    *history = std::make_unique<ModelHistory>();
    return S_OK;
  }

 private:
  static HRESULT ActivateXmlDocumentOfClass(std::unique_ptr<XmlDocument>* document) {
    HSTRING name = nullptr;
    HRESULT result = WindowsCreateString(
        kXmlDocumentClassName.data(), static_cast<uint32_t>(kXmlDocumentClassName.size()), &name);
    if (FAILED(result))
      return result;
    result = ActivateXmlDocument(name, document);
    // The handle is released whether or not activation succeeded, which is why the result is kept
    // first.
    WindowsDeleteString(name);
    return result;
  }
};

class ModelToastFactory final : public ToastNotificationFactory {
 public:
  HRESULT CreateToastNotification(const XmlDocument& content,
                                  std::shared_ptr<ToastNotification>* toast) override {
    if (!toast)
      return E_POINTER;
    // The toast keeps the XML as it is now; later edits of the document do not reach it, so the
    // texts must be filled in before this call.
    std::u16string xml;
    HRESULT result = content.GetXml(&xml);
    if (FAILED(result))
      return result;
    *toast = std::make_shared<ModelToast>(std::move(xml));
    return S_OK;
  }
};

bool IsClass(HSTRING class_id, std::u16string_view name) {
  uint32_t length = 0;
  const char16_t* text = WindowsGetStringRawBuffer(class_id, &length);
  return !g_platform_unavailable.load() && std::u16string_view(text, length) == name;
}

}  // namespace

// The type of `factory` picks the overload, and each answers to just one class name: asking this
// one for the notification class gives REGDB_E_CLASSNOTREG.
HRESULT RoGetActivationFactory(HSTRING class_id,
                               std::unique_ptr<ToastNotificationManagerStatics>* factory) {
  if (!factory)
    return E_POINTER;
  if (!IsClass(class_id, kToastNotificationManagerClassName))
    return REGDB_E_CLASSNOTREG;
  *factory = std::make_unique<ModelManager>();
  return S_OK;
}

HRESULT RoGetActivationFactory(HSTRING class_id,
                               std::unique_ptr<ToastNotificationFactory>* factory) {
  if (!factory)
    return E_POINTER;
  if (!IsClass(class_id, kToastNotificationClassName))
    return REGDB_E_CLASSNOTREG;
  *factory = std::make_unique<ModelToastFactory>();
  return S_OK;
}

namespace testing {

// Copies the records under the lock, giving a snapshot that later changes do not alter; hidden and
// finished toasts are included.
std::vector<ToastRecord> Toasts() {
  std::lock_guard<std::mutex> hold(Area().lock);
  std::vector<ToastRecord> records;
  for (const ShownToast& shown : Area().shown)
    records.push_back(shown.record);
  return records;
}

bool ActivateToast(uint64_t id, const ToastActivatedArgs& args) {
  return ChangeAndRaise(WithId(id), ToastState::kActivated, ToastEvent::kActivated,
                        [&args](ToastEventHandler* handler, ToastNotification* sender) {
                          // `args` is captured by reference, which holds because ChangeAndRaise()
                          // returns only after the handlers have run.
                          handler->Activated(sender, args);
                        });
}

bool DismissToast(uint64_t id, ToastDismissalReason reason) {
  return ChangeAndRaise(WithId(id), ToastState::kDismissed, ToastEvent::kDismissed,
                        [reason](ToastEventHandler* handler, ToastNotification* sender) {
                          handler->Dismissed(sender, reason);
                        });
}

bool FailToast(uint64_t id, HRESULT error) {
  return ChangeAndRaise(WithId(id), ToastState::kFailed, ToastEvent::kFailed,
                        [error](ToastEventHandler* handler, ToastNotification* sender) {
                          handler->Failed(sender, error);
                        });
}

void SetToastPlatformUnavailable(bool unavailable) {
  g_platform_unavailable.store(unavailable);
}

}  // namespace testing

}  // namespace winsys
