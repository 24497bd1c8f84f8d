// DevToolsAgentHost: the DevTools protocol endpoint of one page in the main process. Clients (the
// debugger object of a contents object, a connection of the remote-debugging server) attach to
// it and send it protocol commands as JSON texts; each gets its answers and the events it asked
// for through DevToolsAgentHostClient.
//
// Each client has a session of its own with the agent of the renderer that shows the page's main
// frame (devtools_agent_interfaces.h): the script domains (Runtime, Debugger, Profiler,
// HeapProfiler, Console, Schema) are the script engine's inspector there, and DOM is the
// renderer's document. Page, Network, Target, Emulation and Browser are answered here from the
// page model: navigation and reload through the page's controller, the frame tree, the targets
// that exist, the page's user agent, and events from the page's navigations and loads.
//
// A command that is not well formed is answered with the protocol's error object (code -32700
// or -32600), and never reaches the renderer. The host gives each command it passes on an id of
// its own, so that its own commands (the domains a client enabled, sent again to the renderer
// that a cross-site navigation or a crash brings) never meet a client's; a command in flight
// when its renderer goes is answered with an error. A page that goes closes every session
// (AgentHostClosed).
//
// Ownership: counted; the page keeps its host while it lives, and clients keep a reference.
// Clients are not owned; a client detaches before it goes. Threading: UI thread.
#ifndef ENGINE_CONTENT_DEVTOOLS_AGENT_HOST_H_
#define ENGINE_CONTENT_DEVTOOLS_AGENT_HOST_H_

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/values.h"
#include "engine/content/page_contents_observer.h"

namespace content {

class DevToolsAgentHost;
class PageContents;

// The protocol's messages as JSON texts: an answer with an error (`id` null for a message whose
// id could not be read), an answer with a result, an event.
std::string DevToolsErrorMessage(std::optional<int> id, int code, std::string_view message);
std::string DevToolsResultMessage(int id, base::Value::Dict result);
std::string DevToolsEventMessage(const std::string& method, base::Value::Dict params);

// A new random id of 32 hexadecimal digits: a target's, a session's, the browser target's.
std::string NewDevToolsId();

class DevToolsAgentHostClient {
 public:
  // One message for this client: an answer or an event, as the protocol's JSON text.
  virtual void DispatchProtocolMessage(DevToolsAgentHost* host, std::string_view message) = 0;
  // The host ended the connection (its page went); the client is detached already.
  virtual void AgentHostClosed(DevToolsAgentHost* host) = 0;

 protected:
  virtual ~DevToolsAgentHostClient() = default;
};

class DevToolsAgentHost : public PageContentsObserver,
                          public std::enable_shared_from_this<DevToolsAgentHost> {
 public:
  // The type of every target a host is.
  static constexpr char kTypePage[] = "page";

  // The page's host, made on first use; null for no page.
  static std::shared_ptr<DevToolsAgentHost> GetOrCreateFor(PageContents* page);
  // The host of every live page (made for those without one), oldest first; the one with `id`,
  // or null.
  static std::vector<std::shared_ptr<DevToolsAgentHost>> GetAll();
  static std::shared_ptr<DevToolsAgentHost> GetForId(std::string_view id);
  // Whether a client may ask for protocol version `version` ("1.0" … "1.3").
  static bool IsSupportedProtocolVersion(std::string_view version);

  explicit DevToolsAgentHost(PageContents* page);
  DevToolsAgentHost(const DevToolsAgentHost&) = delete;
  DevToolsAgentHost& operator=(const DevToolsAgentHost&) = delete;
  ~DevToolsAgentHost() override;

  // The target's id: 32 hexadecimal digits, unique for the process's life.
  const std::string& GetId() const { return id_; }
  // Null once the page went.
  PageContents* GetPageContents() const { return page_contents(); }
  std::string GetTitle() const;
  std::string GetURL() const;

  // False when `client` is attached already or the page went.
  bool AttachClient(DevToolsAgentHostClient* client);
  // False when `client` was not attached. Nothing is sent to it afterwards.
  bool DetachClient(DevToolsAgentHostClient* client);
  bool IsAttached() const { return !sessions_.empty(); }
  // One command of `client` (ignored for a client that is not attached).
  void DispatchProtocolMessage(DevToolsAgentHostClient* client, std::string_view message);

  // Connects every session again to the renderer of the page's main frame (its frame host
  // changed); `page` must be the host's own page.
  void ConnectPageContents(PageContents* page);

  // The target's description, as Target.getTargets and the endpoint's list give it.
  base::Value::Dict TargetInfo() const;

 private:
  class Session;

  // PageContentsObserver:
  void RenderFrameCreated(FrameHost* frame_host) override;
  void RenderFrameHostChanged(FrameHost* old_host, FrameHost* new_host) override;
  void PrimaryMainFrameRenderProcessGone(TerminationStatus status) override;
  void DidStartNavigation(NavigationHandle* navigation) override;
  void ReadyToCommitNavigation(NavigationHandle* navigation) override;
  void DidFinishNavigation(NavigationHandle* navigation) override;
  void DOMContentLoaded(FrameHost* frame_host) override;
  void DidFinishLoad(FrameHost* frame_host, const url::Url& validated_url) override;
  void PageContentsDestroyed() override;

  // A command of a domain the page model answers.
  void HandleHostCommand(Session* session,
                         int id,
                         const std::string& method,
                         const base::Value::Dict& params);
  // The page went: every session closes.
  void CloseAll();
  // Sends `method` with `params` to every session that enabled `domain`.
  void Broadcast(std::string_view domain, const std::string& method, base::Value::Dict params);

  const std::string id_;
  std::map<DevToolsAgentHostClient*, std::unique_ptr<Session>> sessions_;
};

}  // namespace content

#endif  // ENGINE_CONTENT_DEVTOOLS_AGENT_HOST_H_
