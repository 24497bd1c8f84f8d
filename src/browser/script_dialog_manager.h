// ScriptDialogManager: a page's alert and confirm dialogs as message boxes, and its before-unload
// question as the contents object's "will-prevent-unload" event.
//
// Prompt dialogs are refused (answered as cancelled). The page's web settings may switch dialogs
// off, and with their safe-dialogs flag the second and later dialogs of an origin offer a check
// box that silences that origin for the manager's life. An origin is the serialised origin of the
// frame's URL, except that a file page's is its path, so that two file pages share a count only
// when they are the same file.
//
// The message box itself is the platform layer's: it installs the function that shows one with
// SetScriptDialogMessageBoxRunner(). Until it has, no box is shown and every dialog is answered
// as cancelled at once (alert answered too, since nobody saw it).
//
// The page's contents object hands the engine's dialogs here from its PageContentsDelegate
// (RunScriptDialog, and the before-unload answer); the page's web settings and its window come
// from the contents object.
//
// Ownership: one manager per contents object, living as long as it. Threading: UI thread.
#ifndef SRC_BROWSER_SCRIPT_DIALOG_MANAGER_H_
#define SRC_BROWSER_SCRIPT_DIALOG_MANAGER_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/callback.h"
#include "engine/base/weak_ptr.h"
#include "engine/content/renderer_interfaces.h"
#include "engine/url/url.h"
#include "src/browser/dialog_settings.h"

namespace content {
class FrameHost;
class PageContents;
}  // namespace content

namespace brindlex {

class ContentsObject;

// The label of a confirm dialog's second button, and of the check box that silences an origin.
inline constexpr std::string_view kConfirmCancelLabel = "Cancel";
inline constexpr std::string_view kSuppressDialogsLabel =
    "Prevent this application from showing new dialogs";

// Emitted on the contents object when a before-unload handler asks the page to stay.
inline constexpr std::string_view kWillPreventUnloadEvent = "will-prevent-unload";

// Shows `settings` and replies (index of the button pressed, whether the check box was ticked).
using ScriptDialogMessageBoxRunner =
    void (*)(const MessageBoxSettings& settings,
             base::OnceCallback<void(int32_t button, bool checkbox_checked)> reply);
void SetScriptDialogMessageBoxRunner(ScriptDialogMessageBoxRunner runner);

class ScriptDialogManager {
 public:
  // Runs exactly once: (accepted, the prompt's text; always empty here).
  using AnswerCallback = base::OnceCallback<void(bool accepted, const std::u16string& input)>;

  ScriptDialogManager();
  ScriptDialogManager(const ScriptDialogManager&) = delete;
  ScriptDialogManager& operator=(const ScriptDialogManager&) = delete;
  ~ScriptDialogManager();

  // The engine's dialog of `frame` in `page`: the frame's last committed URL names the origin, and
  // the page's contents object gives the web settings and the parent window (none of either once
  // it is gone). `default_prompt` is unused: prompts are refused.
  void ScriptDialogRun(content::PageContents* page,
                       content::FrameHost* frame,
                       content::mojom::DialogKind kind,
                       const std::u16string& message,
                       const std::u16string& default_prompt,
                       AnswerCallback callback);

  // A dialog of the frame at `frame_url`. `web_settings` is null for a page without them;
  // `parent` the window of the page (null when it has none).
  void ScriptDialogRun(const url::Url& frame_url,
                       content::mojom::DialogKind kind,
                       const std::u16string& message,
                       const ScriptDialogWebSettings* web_settings,
                       HostWindow* parent,
                       AnswerCallback callback);

  // Answers whether the page may leave although a before-unload handler asked to stay: true when
  // a listener of the contents object's "will-prevent-unload" event prevented its default. Drops
  // the callback unrun when there is no contents object.
  void ScriptDialogBeforeUnload(ContentsObject* contents_object, AnswerCallback callback);
  void ScriptDialogBeforeUnload(content::PageContents* page, AnswerCallback callback);

  // For tests: the count of `origin` (-1 silenced), or nullopt when it asked for no dialog yet.
  std::optional<int32_t> OriginCountForTesting(const std::string& origin) const;

 private:
  // The origin comes first: a leading weak pointer would make the binding drop the reply (and
  // leave the page waiting) once the manager is gone.
  static void ScriptDialogRespond(std::string origin,
                                  base::WeakPtr<ScriptDialogManager> manager,
                                  AnswerCallback callback,
                                  int32_t button,
                                  bool checkbox_checked);

  // Origin text to its dialog count; -1 marks a silenced origin.
  std::map<std::string, int32_t> origin_counts_;
  base::WeakPtrFactory<ScriptDialogManager> weak_factory_{this};
};

// The origin text of a dialog's frame (see the file comment).
std::string ScriptDialogOrigin(const url::Url& frame_url);

}  // namespace brindlex

#endif  // SRC_BROWSER_SCRIPT_DIALOG_MANAGER_H_
