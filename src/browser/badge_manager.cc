/*
 * Turns badge messages from frames and workers into one taskbar badge and formats the text drawn
 * for it. The binders find the session's manager and give it the receiver along with a record of
 * who bound it. Incoming messages pass through SetBadge() or ClearBadge() to the lifecycle
 * controller, where no count means a plain mark and 0 removes the badge. `receivers_` and
 * `contexts_` share receiver ids and must change together, so both ways a receiver can go also
 * erase its context.
 */
#include "src/browser/badge_manager.h"

#include <memory>
#include <utility>

#include "engine/base/logging.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/content/browser_context.h"
#include "engine/content/frame_host.h"
#include "engine/content/page_contents.h"
#include "engine/content/render_process_host.h"
#include "engine/i18n/number_formatting.h"
#include "engine/ui/resource_bundle.h"
#include "src/browser/lifecycle_controller.h"
#include "src/startup/application_info.h"

namespace brindlex {

namespace {

static_assert(kBadgeZeroNumberMessage.size() == 85);

// The largest count the taskbar draws as a number.
constexpr int32_t kLargestDrawnCount = 99;
// What the overflow text says where the locale's resources have none.
constexpr char16_t kOverflowFallback[] = u"$1+";
constexpr char kBullet[] = "\xE2\x80\xA2";

std::u16string OverflowText() {
  std::u16string text;
  if (ui::ResourceBundle::HasSharedInstance())
    text = ui::ResourceBundle::GetSharedInstance().GetLocalizedString(kBadgeOverflowMessageId);
  // Covers both a missing resource bundle and a bundle that gives an empty string.
  return text.empty() ? std::u16string(kOverflowFallback) : text;
}

void ShowOnTaskbar(std::optional<int32_t> count) {
  // Without a lifecycle controller the badge change is dropped.
  if (LifecycleController* controller = LifecycleControllerGet())
    controller->SetTaskbarBadge(count);
}

}  // namespace

BadgeManager::BadgeManager() {
  // The set goes with the manager, so its handler never outlives it.
  receivers_.set_disconnect_handler(base::BindRepeating(&BadgeManager::OnReceiverGone, this));
}

BadgeManager::~BadgeManager() = default;

// static
BadgeManager* BadgeManager::ForContext(content::BrowserContext* context) {
  if (!context)
    return nullptr;
  auto* manager = static_cast<BadgeManager*>(context->GetUserData(kBadgeManagerServiceName));
  if (!manager) {
    auto made = std::make_unique<BadgeManager>();
    // The raw pointer is taken before ownership moves into the context, since `made` is null
    // afterwards.
    manager = made.get();
    context->SetUserData(kBadgeManagerServiceName, std::move(made));
  }
  return manager;
}

void BadgeManager::Bind(ipc::PendingReceiver<content::BadgeService> receiver,
                        BadgeReceiverContext context) {
  // The id returned by Add() is the key by which later messages and disconnects find this context.
  contexts_[receivers_.Add(this, std::move(receiver))] = std::move(context);
}

const BadgeReceiverContext* BadgeManager::current_context() const {
  const auto it = contexts_.find(receivers_.current_receiver());
  return it == contexts_.end() ? nullptr : &it->second;
}

void BadgeManager::SetBadge(const content::BadgeValue& value) {
  // A flag carries no count, so it is handled before `number` is looked at.
  if (value.kind == content::BadgeValue::Kind::kFlag) {
    ShowOnTaskbar(std::nullopt);
    return;
  }
  if (value.number == 0) {
    LOG(ERROR) << kBadgeZeroNumberMessage;
    // The id is saved first because both the receiver and its context are removed by it.
    const ipc::ReceiverId sender = receivers_.current_receiver();
    receivers_.Remove(sender);
    contexts_.erase(sender);
    return;
  }
  ShowOnTaskbar(static_cast<int32_t>(value.number & 0xffffffffu));
}

void BadgeManager::ClearBadge() {
  ShowOnTaskbar(0);
}

void BadgeManager::OnReceiverGone() {
  // While the disconnect handler runs, the current receiver is the one whose pipe closed.
  contexts_.erase(receivers_.current_receiver());
}

void BadgeFrameBinder(content::FrameHost* frame,
                      ipc::PendingReceiver<content::BadgeService> receiver) {
  content::PageContents* page = frame ? frame->GetPageContents() : nullptr;
  BadgeManager* manager = BadgeManager::ForContext(page ? page->GetBrowserContext() : nullptr);
  if (!manager)
    return;
  // A manager was found, so `frame` is known to be non-null here.
  manager->Bind(std::move(receiver),
                BadgeFrameContext{.process_id = frame->GetGlobalId().process_id,
                                  .routing_id = frame->GetGlobalId().routing_id});
}

void BadgeWorkerBinder(content::RenderProcessHost* host,
                       const url::Url& script_url,
                       ipc::PendingReceiver<content::BadgeService> receiver) {
  BadgeManager* manager = BadgeManager::ForContext(host ? host->GetBrowserContext() : nullptr);
  if (!manager)
    return;
  manager->Bind(std::move(receiver),
                BadgeWorkerContext{.process_id = host->GetID(), .script_url = script_url});
}

std::string BadgeLabelFormat(std::optional<int32_t> count) {
  if (!count)
    return kBullet;
  const std::string locale = ApplicationLocaleGet();
  // Negative counts take this path too: -5 is written as a number, 99 is the last count drawn as
  // itself, and 100 goes on to the overflow text.
  if (*count < 100)
    return base::UTF16ToUTF8(base::FormatNumber(*count, locale));
  std::u16string text = OverflowText();
  const std::u16string largest = base::FormatNumber(kLargestDrawnCount, locale);
  // With the fallback "$1+", a count of 150 becomes "99+" in a locale with Western digits. The 2
  // is the length of "$1"; a text without that placeholder is used as it stands.
  if (const size_t at = text.find(u"$1"); at != std::u16string::npos)
    text.replace(at, 2, largest);
  return base::UTF16ToUTF8(text);
}

}  // namespace brindlex
