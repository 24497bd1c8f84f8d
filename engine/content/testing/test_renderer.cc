/*
 * Plays the renderer's side of the conversation on the test's own thread: calls from the host are
 * recorded, answered from a posted task, or held until a test lets them go. A commit runs through
 * DidCommitNavigation, an optional title and then FinishLoad(), unless loads are held. Tasks that
 * report to the host carry a weak pointer, since the host can drop the renderer before they run;
 * tasks that only answer a callback do not need the renderer at all. The factory plugs into the
 * making of connections and watches its renderers without owning them.
 */
#include "engine/content/testing/test_renderer.h"

#include <utility>

#include "engine/base/task_runner.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/content/testing/render_process_host_testing.h"

namespace content {

// RendererReady() is posted because the connection is still being made here: the host does not
// receive this object until the factory's callback returns.
TestRenderer::TestRenderer(RenderProcessHost* host, RendererConnection::LostCallback lost)
    : host_(host), lost_(std::move(lost)) {
  Post(base::BindOnce([](TestRenderer* self) { self->host_->RendererReady(); },
                      weak_factory_.GetWeakPtr()));
}

TestRenderer::~TestRenderer() = default;

void TestRenderer::Post(base::OnceClosure task) {
  base::SequencedTaskRunner::GetCurrentDefault()->PostTask(FROM_HERE, std::move(task));
}

// lost_ is a once-callback, so a second call on a renderer that still exists reports nothing.
// Running it can destroy this object, so no member may be used after it.
void TestRenderer::Crash(TerminationStatus status, int exit_code) {
  ChildProcessTerminationInfo info;
  info.status = status;
  info.exit_code = exit_code;
  // The host drops its connection (this object) while it handles the loss.
  if (lost_)
    std::move(lost_).Run(info);
}

// The loss is reported from a later task, so the caller is not re-entered; true means that the end
// is scheduled, not that it has happened.
bool TestRenderer::Terminate(int exit_code) {
  Post(base::BindOnce(
      [](TestRenderer* self, int exit_code) {
        self->Crash(TerminationStatus::kProcessWasKilled, exit_code);
      },
      weak_factory_.GetWeakPtr(), exit_code));
  return true;
}

// hung_ is cleared first, so a ping sent from inside one of these callbacks is posted and not
// added to held_pings_ while the loop walks it. The held pings are answered directly, within this
// call.
void TestRenderer::Unhang() {
  hung_ = false;
  for (base::OnceClosure& ping : held_pings_)
    std::move(ping).Run();
  held_pings_.clear();
}

// The list is moved out before the loop because FinishLoad() calls the host at once, and that may
// lead to further changes of held_loads_. Loads finish in the order they were committed.
void TestRenderer::ReleaseLoads() {
  hold_loads_ = false;
  std::vector<std::pair<int32_t, std::string>> loads = std::move(held_loads_);
  for (auto& [routing_id, url] : loads)
    FinishLoad(routing_id, url);
}

void TestRenderer::CreateFrame(const mojom::CreateFrameParams& params) {
  Post(base::BindOnce(
      [](TestRenderer* self, int32_t routing_id) { self->host_->FrameCreated(routing_id); },
      weak_factory_.GetWeakPtr(), params.routing_id));
}

void TestRenderer::DeleteFrame(int32_t routing_id) {
  deleted_frames_.push_back(routing_id);
}

// The params are copied into the task, so the caller's need not outlive the call. hold_loads_ is
// read when the task runs, so a hold set after this call but before the task still applies.
void TestRenderer::CommitNavigation(int32_t routing_id,
                                    const mojom::CommitNavigationParams& params) {
  Post(base::BindOnce(
      [](TestRenderer* self, int32_t routing_id, mojom::CommitNavigationParams params) {
        self->host_->DidCommitNavigation(routing_id, params.navigation_id, params.url);
        const size_t open = params.body.find("<title>");
        const size_t close = params.body.find("</title>");
        // "<title>" is 7 characters long: for "<title>Hi</title>" open is 0 and close is 9, so
        // substr(7, 2) gives "Hi". An empty title is still reported; a closing tag that comes
        // before the opening one gives no title.
        if (open != std::string::npos && close != std::string::npos && close > open) {
          self->host_->UpdateTitle(
              routing_id, base::UTF8ToUTF16(params.body.substr(open + 7, close - open - 7)));
        }
        // A document with a network error commits and may set a title, but is neither held nor
        // reported as parsed or loaded.
        if (params.net_error != 0)
          return;
        if (self->hold_loads_)
          self->held_loads_.emplace_back(routing_id, params.url);
        else
          self->FinishLoad(routing_id, params.url);
      },
      weak_factory_.GetWeakPtr(), routing_id, params));
}

// DocumentParsed goes out within the current call and DidFinishLoad from a task of its own, so
// other tasks can run between the two.
void TestRenderer::FinishLoad(int32_t routing_id, const std::string& url) {
  host_->DocumentParsed(routing_id);
  Post(base::BindOnce([](TestRenderer* self, int32_t routing_id,
                         std::string url) { self->host_->DidFinishLoad(routing_id, url); },
                      weak_factory_.GetWeakPtr(), routing_id, url));
}

// The answer is fixed when the request arrives; changing before_unload_answer_ afterwards affects
// only later requests.
void TestRenderer::DispatchBeforeUnload(int32_t routing_id, BoolCallback callback) {
  Post(base::BindOnce([](BoolCallback callback, bool proceed) { std::move(callback).Run(proceed); },
                      std::move(callback), before_unload_answer_));
}

// Counted on arrival, before the callback has run.
void TestRenderer::DispatchUnload(int32_t routing_id, base::OnceClosure callback) {
  ++unload_count_;
  Post(std::move(callback));
}

// Nothing is executed: the result is success with the script's own text, so "1+1" answers "1+1".
// Held callbacks are kept but not run, even after the hold is lifted.
void TestRenderer::ExecuteScript(int32_t routing_id,
                                 int32_t world_id,
                                 const std::string& script,
                                 ScriptResultCallback callback) {
  if (hold_scripts_) {
    held_scripts_.push_back(std::move(callback));
    return;
  }
  Post(base::BindOnce([](ScriptResultCallback callback,
                         std::string script) { std::move(callback).Run(true, script); },
                      std::move(callback), script));
}

void TestRenderer::Ping(base::OnceClosure callback) {
  if (hung_) {
    held_pings_.push_back(std::move(callback));
    return;
  }
  Post(std::move(callback));
}

// The registry is made on first use, so a test can add binders before the host asks for the frame.
// The pointer stays valid as other frames are added, and DeleteFrame() does not remove it.
ipc::AssociatedInterfaceRegistry* TestRenderer::frame_interfaces(int32_t routing_id) {
  std::unique_ptr<ipc::AssociatedInterfaceRegistry>& registry = frame_interfaces_[routing_id];
  if (!registry)
    registry = std::make_unique<ipc::AssociatedInterfaceRegistry>();
  return registry.get();
}

void TestRenderer::GetAssociatedInterface(int32_t routing_id,
                                          const std::string& name,
                                          ipc::EndpointHandle handle) {
  frame_interfaces(routing_id)->TryBind(name, std::move(handle));
}

void TestRenderer::UpdateVisualProperties(int32_t routing_id, bool fullscreen) {
  received_.visual_properties.emplace_back(routing_id, fullscreen);
}

void TestRenderer::UpdateMediaValues(int32_t routing_id, const mojom::MediaValues& media) {
  received_.media_values.emplace_back(routing_id, media);
}

void TestRenderer::PointerLockResponse(int32_t routing_id, int32_t result) {
  received_.pointer_lock_responses.emplace_back(routing_id, result);
}

void TestRenderer::PointerLockLost(int32_t routing_id) {
  ++received_.pointer_lock_lost;
}

void TestRenderer::NotifyUserActivation(int32_t routing_id) {
  received_.user_activations.push_back(routing_id);
}

void TestRenderer::NavigationEndedWithoutCommit(int32_t routing_id) {
  received_.navigations_ended_without_commit.push_back(routing_id);
}

void TestRenderer::KeyboardLockResponse(int32_t routing_id, bool allowed) {
  received_.keyboard_lock_responses.emplace_back(routing_id, allowed);
}

// The event is recorded at once, but the answer comes from a task and uses the value
// prevent_input_ had on arrival. Wheel and mouse events work the same way.
void TestRenderer::DispatchKeyboardEvent(int32_t routing_id,
                                         const mojom::KeyboardEventParams& event,
                                         BoolCallback callback) {
  received_.keyboard_events.push_back(event);
  Post(base::BindOnce(
      [](BoolCallback callback, bool prevented) { std::move(callback).Run(prevented); },
      std::move(callback), prevent_input_));
}

void TestRenderer::DispatchWheelEvent(int32_t routing_id,
                                      int32_t modifiers,
                                      float delta_x,
                                      float delta_y,
                                      BoolCallback callback) {
  // Only the vertical delta is kept; the horizontal one and the modifiers are dropped.
  received_.wheel_deltas_y.push_back(delta_y);
  Post(base::BindOnce(
      [](BoolCallback callback, bool prevented) { std::move(callback).Run(prevented); },
      std::move(callback), prevent_input_));
}

void TestRenderer::DispatchMouseEvent(int32_t routing_id,
                                      const mojom::MouseEventParams& event,
                                      BoolCallback callback) {
  received_.mouse_events.push_back(event);
  Post(base::BindOnce(
      [](BoolCallback callback, bool prevented) { std::move(callback).Run(prevented); },
      std::move(callback), prevent_input_));
}

void TestRenderer::Find(int32_t routing_id, const mojom::FindParams& params) {
  received_.finds.push_back(params);
}

void TestRenderer::StopFinding(int32_t routing_id, int32_t action) {
  received_.stop_finding_actions.push_back(action);
}

void TestRenderer::DeliverWindowMessage(int32_t routing_id, mojom::WindowMessage message) {
  received_.window_messages.emplace_back(routing_id, std::move(message));
}

// The callback holds a raw pointer to this factory, so it must not stay installed after the
// factory is gone; the destructor takes it out. Ownership of each renderer goes to the caller, and
// only a weak pointer stays here.
TestRendererFactory::TestRendererFactory() {
  SetRendererConnectionFactoryForTesting(base::BindRepeating(
      [](TestRendererFactory* factory, RenderProcessHost* host,
         RendererConnection::LostCallback lost) -> std::unique_ptr<RendererConnection> {
        auto renderer = std::make_unique<TestRenderer>(host, std::move(lost));
        factory->renderers_.push_back(renderer->weak_factory_.GetWeakPtr());
        ++factory->made_count_;
        return renderer;
      },
      this));
}

TestRendererFactory::~TestRendererFactory() {
  SetRendererConnectionFactoryForTesting(RendererConnectionFactory());
}

// Expired entries are skipped but not erased, so the order of creation is kept.
std::vector<TestRenderer*> TestRendererFactory::live() const {
  std::vector<TestRenderer*> live;
  for (const auto& renderer : renderers_) {
    if (renderer)
      live.push_back(renderer.get());
  }
  return live;
}

// The newest renderer that still exists, not the newest made: if the third of three is gone, this
// is the second. Null when none is left.
TestRenderer* TestRendererFactory::last() const {
  std::vector<TestRenderer*> all = live();
  return all.empty() ? nullptr : all.back();
}

}  // namespace content
