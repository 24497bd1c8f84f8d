// RecordingInterfaces: one implementation of all six runtime interfaces for tests. Every call is
// written into one log as a line of text (so that order across interfaces shows, and a call made
// through a proxy can be compared with the same call made directly), and the values that carry
// handles are kept for the test to use.
//
// Calls that answer are answered at once with fixed values (kValueAnswer..., true, kZoomAnswer),
// or, in hold mode, their callbacks are kept unrun.
//
// Threading: used on one sequence, the one its receivers are bound on.
#ifndef SRC_IPC_TESTING_RECORDING_INTERFACES_H_
#define SRC_IPC_TESTING_RECORDING_INTERFACES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/callback.h"
#include "engine/base/file.h"
#include "src/ipc/contents_utility_ipc.h"
#include "src/ipc/main_to_renderer_ipc.h"
#include "src/ipc/renderer_to_main_ipc.h"
#include "src/ipc/suggestion_accept_ipc.h"
#include "src/ipc/suggestion_popup_ipc.h"
#include "src/ipc/utility_script_ipc.h"

namespace brindlex::test {

// The values every call that answers is answered with.
inline constexpr uint8_t kValueAnswerByte = 0xaa;
inline constexpr uint8_t kValueAnswerClusterByte = 0x11;
inline constexpr double kZoomAnswer = 1.5;
// What TakeHeapSnapshot writes into the file it gets.
inline constexpr char kSnapshotText[] = "{\"snapshot\":{}}";

StructuredCloneMessage MakeCloneMessage(std::vector<uint8_t> bytes, const AgentClusterId& id);
// The value every call is answered with: one byte kValueAnswerByte, cluster id all
// kValueAnswerClusterByte.
StructuredCloneMessage MakeValueAnswer();

// One-line renderings, for logs and comparisons.
std::string Describe(const StructuredCloneMessage& message);
std::string Describe(const TransferableMessage& message);
std::string Describe(const UtilityScriptParams& params);

class RecordingInterfaces : public RendererToMainIpc,
                            public MainToRendererIpc,
                            public SuggestionAcceptIpc,
                            public SuggestionPopupIpc,
                            public ContentsUtilityIpc,
                            public UtilityScriptIpc {
 public:
  RecordingInterfaces();
  ~RecordingInterfaces() override;

  const std::vector<std::string>& log() const { return log_; }
  // Keep answer callbacks instead of answering.
  void set_hold_answers(bool hold) { hold_answers_ = hold; }
  size_t held_answer_count() const;
  void DropHeldAnswers();
  // Runs after every call has been logged.
  void set_on_call(base::RepeatingClosure closure) { on_call_ = std::move(closure); }

  // The last values that carried handles.
  TransferableMessage& last_port_message() { return last_port_message_; }
  UtilityScriptParams& last_script_params() { return last_script_params_; }

  // RendererToMainIpc:
  void SendMessage(bool internal,
                   const std::string& channel,
                   StructuredCloneMessage arguments) override;
  void InvokeMessage(bool internal,
                     const std::string& channel,
                     StructuredCloneMessage arguments,
                     InvokeMessageCallback callback) override;
  void PostPortMessage(const std::string& channel, TransferableMessage message) override;
  void SendMessageSync(bool internal,
                       const std::string& channel,
                       StructuredCloneMessage arguments,
                       SendMessageSyncCallback callback) override;
  // Logged like the callback form, so that a direct call describes what a proxy sends.
  bool SendMessageSync(bool internal,
                       const std::string& channel,
                       StructuredCloneMessage arguments,
                       StructuredCloneMessage* result) override;
  void SendToEmbedder(const std::string& channel, StructuredCloneMessage arguments) override;

  // MainToRendererIpc:
  void DeliverMessage(bool internal,
                      const std::string& channel,
                      StructuredCloneMessage arguments) override;
  void DeliverPortMessage(const std::string& channel, TransferableMessage message) override;
  void TakeHeapSnapshot(base::File file, TakeHeapSnapshotCallback callback) override;

  // SuggestionAcceptIpc:
  void AcceptSuggestion(const std::u16string& value) override;

  // SuggestionPopupIpc:
  void ShowSuggestionPopup(const gfx::RectF& bounds,
                           const std::vector<std::u16string>& values,
                           const std::vector<std::u16string>& labels) override;
  void HideSuggestionPopup() override;

  // ContentsUtilityIpc:
  void NotifyFirstNonEmptyLayout() override;
  void NotifyDraggableRegions(std::vector<DraggableRegion> regions) override;
  void SetTemporaryZoom(double level) override;
  void GetZoomLevel(GetZoomLevelCallback callback) override;
  bool GetZoomLevel(double* level) override;

  // UtilityScriptIpc:
  void StartScriptService(UtilityScriptParams params) override;

 private:
  void Log(std::string line);
  void AnswerValue(base::OnceCallback<void(StructuredCloneMessage)> callback);

  std::vector<std::string> log_;
  bool hold_answers_ = false;
  std::vector<base::OnceCallback<void(StructuredCloneMessage)>> held_value_answers_;
  std::vector<TakeHeapSnapshotCallback> held_snapshot_answers_;
  std::vector<GetZoomLevelCallback> held_zoom_answers_;
  base::RepeatingClosure on_call_;
  TransferableMessage last_port_message_;
  UtilityScriptParams last_script_params_;
};

}  // namespace brindlex::test

#endif  // SRC_IPC_TESTING_RECORDING_INTERFACES_H_
