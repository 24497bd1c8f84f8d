/*
 * Turns a page's alert and confirm requests into message boxes and carries the pressed button back
 * as the page's answer. The overload taking a page gathers the URL, settings and window and passes
 * them to the overload taking a URL, which either answers false at once or counts the dialog and
 * shows a box whose reply ends in ScriptDialogRespond(). The count per origin links these steps:
 * it decides when the check box is offered, and a ticked box replaces it with a mark that refuses
 * that origin's later dialogs. Before-unload questions bypass the counts and go to the contents
 * object's event.
 */
#include "src/browser/script_dialog_manager.h"

#include <utility>
#include <vector>

#include "engine/base/utf_string_conversions.h"
#include "engine/content/frame_host.h"
#include "src/browser/contents_object.h"

namespace brindlex {

namespace {

// Counts start at 0 and only rise, so a negative value cannot be mistaken for one.
constexpr int32_t kSilencedOrigin = -1;
// From the second dialog of an origin on, the box may offer to silence it.
constexpr int32_t kFirstSilenceableDialog = 2;

// Shared by all managers of the process; null means that no box can be shown.
ScriptDialogMessageBoxRunner g_message_box_runner = nullptr;

}  // namespace

void SetScriptDialogMessageBoxRunner(ScriptDialogMessageBoxRunner runner) {
  g_message_box_runner = runner;
}

std::string ScriptDialogOrigin(const url::Url& frame_url) {
  if (frame_url.SchemeIs(url::kFileScheme))
    return frame_url.path();
  return frame_url.GetOrigin().Serialize();
}

ScriptDialogManager::ScriptDialogManager() = default;
ScriptDialogManager::~ScriptDialogManager() = default;

void ScriptDialogManager::ScriptDialogRun(content::PageContents* page,
                                          content::FrameHost* frame,
                                          content::mojom::DialogKind kind,
                                          const std::u16string& message,
                                          const std::u16string& default_prompt,
                                          AnswerCallback callback) {
  ContentsObject* contents_object = ContentsObjectFromPage(page);
  // A frame that went before the engine asked counts as a page without an origin of its own.
  ScriptDialogRun(frame ? frame->GetLastCommittedURL() : url::Url(), kind, message,
                  contents_object ? contents_object->GetDialogWebSettings() : nullptr,
                  contents_object ? contents_object->GetOwnerWindow() : nullptr,
                  std::move(callback));
}

void ScriptDialogManager::ScriptDialogRun(const url::Url& frame_url,
                                          content::mojom::DialogKind kind,
                                          const std::u16string& message,
                                          const ScriptDialogWebSettings* web_settings,
                                          HostWindow* parent,
                                          AnswerCallback callback) {
  std::string origin = ScriptDialogOrigin(frame_url);
  // A new origin gets an entry at 0 even if this dialog is then refused; a known one keeps its
  // count.
  int32_t& count = origin_counts_.try_emplace(origin, 0).first->second;
  // Refusals leave before the count is raised, so they bring the check box no nearer. The
  // comparison also refuses kinds ordered after kPrompt.
  if (count == kSilencedOrigin || kind >= content::mojom::DialogKind::kPrompt ||
      (web_settings && web_settings->disable_dialogs) || !g_message_box_runner) {
    std::move(callback).Run(false, std::u16string());
    return;
  }

  MessageBoxSettings settings;
  settings.buttons = {"OK"};
  if (kind == content::mojom::DialogKind::kConfirm) {
    settings.buttons.emplace_back(kConfirmCancelLabel);
    settings.default_id = 0;
    settings.cancel_id = 1;
  } else {
    // An alert's single button is its cancel button too, so a box dismissed with cancel_id replies
    // 0 and counts as accepted.
    settings.default_id = -1;
    settings.cancel_id = 0;
  }
  // Raised before the comparison below: the first dialog shown makes it 1 and offers no check box,
  // the second makes it 2 and may.
  ++count;
  if (web_settings && web_settings->safe_dialogs && count >= kFirstSilenceableDialog) {
    settings.checkbox_label =
        web_settings->suppression_message.value_or(std::string(kSuppressDialogsLabel));
  }
  // Without web settings the box has no parent, even if the caller passed one.
  settings.parent_window = web_settings && !web_settings->detached_dialogs ? parent : nullptr;
  settings.message = base::UTF16ToUTF8(message);
  // The box may outlive the manager, hence the weak pointer. The map keeps its own copy of the
  // origin, so the local one can be moved away.
  g_message_box_runner(settings,
                       base::BindOnce(&ScriptDialogManager::ScriptDialogRespond, std::move(origin),
                                      weak_factory_.GetWeakPtr(), std::move(callback)));
}

// static
void ScriptDialogManager::ScriptDialogRespond(std::string origin,
                                              base::WeakPtr<ScriptDialogManager> manager,
                                              AnswerCallback callback,
                                              int32_t button,
                                              bool checkbox_checked) {
  // The page waits for its answer even when the manager went while the box was open.
  if (checkbox_checked && manager)
    manager->origin_counts_[origin] = kSilencedOrigin;
  // OK is index 0 in both kinds of box. A ticked check box does not alter this answer, only later
  // dialogs.
  std::move(callback).Run(button == 0, std::u16string());
}

void ScriptDialogManager::ScriptDialogBeforeUnload(ContentsObject* contents_object,
                                                   AnswerCallback callback) {
  if (!contents_object)
    return;
  std::move(callback).Run(contents_object->Emit(kWillPreventUnloadEvent), std::u16string());
}

void ScriptDialogManager::ScriptDialogBeforeUnload(content::PageContents* page,
                                                   AnswerCallback callback) {
  ScriptDialogBeforeUnload(ContentsObjectFromPage(page), std::move(callback));
}

std::optional<int32_t> ScriptDialogManager::OriginCountForTesting(const std::string& origin) const {
  auto count = origin_counts_.find(origin);
  // A lookup with the index operator would create an entry and make an origin that never asked
  // look counted.
  if (count == origin_counts_.end())
    return std::nullopt;
  return count->second;
}

}  // namespace brindlex
