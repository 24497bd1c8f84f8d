// TestRenderer: a renderer that answers the main process on the UI thread, for tests of the
// page model that need no child process. It answers as a renderer would, one posted task per
// report: a frame it is asked to make is created; a committed document commits, reports the text
// of its <title> (when the body has one), is parsed and finishes loading. Tests can make it hang
// (probes go unanswered), crash (the connection is lost with a status), or hold a document's load
// until they release it.
//
//   content::TestRendererFactory renderers;   // installs itself, removes itself when destroyed
//   ... navigate a page ...
//   renderers.last()->Crash();
//
// Page requests go the other way through host(), the host's mojom::RendererHost, as a frame's
// script would make them (host()->EnterFullscreen(routing_id, ...)); the answers the renderer
// gets are recorded here. Associated interfaces the main process asks of a frame bind with the
// binders a test adds to frame_interfaces(routing_id).
//
// Threading: UI thread.
#ifndef ENGINE_CONTENT_TESTING_TEST_RENDERER_H_
#define ENGINE_CONTENT_TESTING_TEST_RENDERER_H_

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/weak_ptr.h"
#include "engine/content/render_process_host.h"
#include "engine/content/renderer_interfaces.h"
#include "engine/ipc/binder_registry.h"

namespace content {

class TestRenderer : public mojom::Renderer, public RendererConnection {
 public:
  TestRenderer(RenderProcessHost* host, RendererConnection::LostCallback lost);
  ~TestRenderer() override;

  RenderProcessHost* host() const { return host_; }
  // Ends as a crash (or another status) would: the host hears the connection is lost.
  void Crash(TerminationStatus status = TerminationStatus::kProcessCrashed, int exit_code = 11);
  // Probes stay unanswered until Unhang(), which answers them.
  void Hang() { hung_ = true; }
  void Unhang();
  // Documents committed from now on wait before DocumentParsed until ReleaseLoads().
  void set_hold_loads(bool hold) { hold_loads_ = hold; }
  void ReleaseLoads();
  void set_before_unload_answer(bool proceed) { before_unload_answer_ = proceed; }
  // Script runs from now on get no answer (as a renderer busy with them would give none).
  void set_hold_scripts(bool hold) { hold_scripts_ = hold; }
  int unload_count() const { return unload_count_; }
  const std::vector<int32_t>& deleted_frames() const { return deleted_frames_; }
  // The binders for the main process's requests of frame `routing_id`.
  ipc::AssociatedInterfaceRegistry* frame_interfaces(int32_t routing_id);
  // Key and wheel events get "prevented" as their answer from now on.
  void set_prevent_input(bool prevent) { prevent_input_ = prevent; }

  // What the renderer was told, in order.
  struct Received {
    std::vector<std::pair<int32_t, bool>> visual_properties;
    std::vector<std::pair<int32_t, mojom::MediaValues>> media_values;
    std::vector<std::pair<int32_t, int32_t>> pointer_lock_responses;
    int pointer_lock_lost = 0;
    std::vector<int32_t> user_activations;
    std::vector<int32_t> navigations_ended_without_commit;
    std::vector<std::pair<int32_t, bool>> keyboard_lock_responses;
    std::vector<mojom::KeyboardEventParams> keyboard_events;
    std::vector<float> wheel_deltas_y;
    std::vector<mojom::MouseEventParams> mouse_events;
    std::vector<mojom::FindParams> finds;
    std::vector<int32_t> stop_finding_actions;
    // (routing id, message) of each window message.
    std::vector<std::pair<int32_t, mojom::WindowMessage>> window_messages;
  };
  const Received& received() const { return received_; }

  // mojom::Renderer:
  void CreateFrame(const mojom::CreateFrameParams& params) override;
  void DeleteFrame(int32_t routing_id) override;
  void CommitNavigation(int32_t routing_id, const mojom::CommitNavigationParams& params) override;
  void DispatchBeforeUnload(int32_t routing_id, BoolCallback callback) override;
  void DispatchUnload(int32_t routing_id, base::OnceClosure callback) override;
  void ExecuteScript(int32_t routing_id,
                     int32_t world_id,
                     const std::string& script,
                     ScriptResultCallback callback) override;
  void SetPageHidden(int32_t routing_id, bool hidden) override {}
  void Ping(base::OnceClosure callback) override;
  void GetAssociatedInterface(int32_t routing_id,
                              const std::string& name,
                              ipc::EndpointHandle handle) override;
  void UpdateVisualProperties(int32_t routing_id, bool fullscreen) override;
  void UpdateMediaValues(int32_t routing_id, const mojom::MediaValues& media) override;
  void PointerLockResponse(int32_t routing_id, int32_t result) override;
  void PointerLockLost(int32_t routing_id) override;
  void NotifyUserActivation(int32_t routing_id) override;
  void NavigationEndedWithoutCommit(int32_t routing_id) override;
  void KeyboardLockResponse(int32_t routing_id, bool allowed) override;
  void DispatchKeyboardEvent(int32_t routing_id,
                             const mojom::KeyboardEventParams& event,
                             BoolCallback callback) override;
  void DispatchWheelEvent(int32_t routing_id,
                          int32_t modifiers,
                          float delta_x,
                          float delta_y,
                          BoolCallback callback) override;
  void DispatchMouseEvent(int32_t routing_id,
                          const mojom::MouseEventParams& event,
                          BoolCallback callback) override;
  void Find(int32_t routing_id, const mojom::FindParams& params) override;
  void StopFinding(int32_t routing_id, int32_t action) override;
  void DeliverWindowMessage(int32_t routing_id, mojom::WindowMessage message) override;

  // RendererConnection:
  mojom::Renderer* renderer() override { return this; }
  int GetProcessId() const override { return 0; }
  bool Terminate(int exit_code) override;

 private:
  friend class TestRendererFactory;

  void Post(base::OnceClosure task);
  void FinishLoad(int32_t routing_id, const std::string& url);

  RenderProcessHost* const host_;
  RendererConnection::LostCallback lost_;
  bool hung_ = false;
  std::vector<base::OnceClosure> held_pings_;
  bool hold_loads_ = false;
  std::vector<std::pair<int32_t, std::string>> held_loads_;
  bool before_unload_answer_ = true;
  int unload_count_ = 0;
  std::vector<int32_t> deleted_frames_;
  std::map<int32_t, std::unique_ptr<ipc::AssociatedInterfaceRegistry>> frame_interfaces_;
  bool prevent_input_ = false;
  bool hold_scripts_ = false;
  std::vector<ScriptResultCallback> held_scripts_;
  Received received_;
  base::WeakPtrFactory<TestRenderer> weak_factory_{this};
};

// Makes a TestRenderer for every host launched while it lives.
class TestRendererFactory {
 public:
  TestRendererFactory();
  ~TestRendererFactory();

  // The renderers made so far that still run, newest last.
  std::vector<TestRenderer*> live() const;
  TestRenderer* last() const;
  int made_count() const { return made_count_; }

 private:
  std::vector<base::WeakPtr<TestRenderer>> renderers_;
  int made_count_ = 0;
};

}  // namespace content

#endif  // ENGINE_CONTENT_TESTING_TEST_RENDERER_H_
