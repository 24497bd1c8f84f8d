// InterceptingResponderFactory: stands between a requester (a frame, a worker, a navigation) and
// a session's network factory, and decides per request who answers, in this order:
//   1. the handler of a scheme the session's script intercepted (its SchemeHandlerRegistry's
//      intercepted table);
//   2. when the session has a web-request listener, the listener's verdict: cancelled requests
//      fail with net::ERR_BLOCKED_BY_CLIENT, redirected ones answer with the redirect, the rest
//      go on to the network factory;
//   3. otherwise the network factory, unchanged.
// Load() and LoadStreaming() take the same road; a streaming request gets its body as it arrives,
// from a scheme handler as from the network.
// Every request of the factory that meets a listener gets a request id of the process's one
// counter (the first is 1; ids are never reused).
//
// Ownership: the engine owns the factory in place of the network factory it wrapped, which the
// factory owns; the interceptor belongs to the session, which outlives the factories of its
// loads, and so does its scheme handler registry. Threading: UI thread.
#ifndef SRC_BROWSER_INTERCEPTING_RESPONDER_FACTORY_H_
#define SRC_BROWSER_INTERCEPTING_RESPONDER_FACTORY_H_

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/content/url_loader_factory.h"
#include "src/browser/scheme_handler_registry.h"

namespace brindlex {

class ScriptRequestInterceptor;

// The frame's routing id of a factory that serves no frame.
inline constexpr int kNoFrameRoutingId = -2;

class InterceptingResponderFactory : public content::URLLoaderFactory {
 public:
  // `intercepted_schemes` may be null: a load of a session with no scheme handler registry.
  InterceptingResponderFactory(ScriptRequestInterceptor* interceptor,
                               const SchemeHandlerRegistry::Table* intercepted_schemes,
                               int render_process_id,
                               int frame_routing_id,
                               std::optional<int64_t> navigation_id,
                               int factory_type,
                               std::unique_ptr<content::URLLoaderFactory> network_factory);
  ~InterceptingResponderFactory() override;

  int render_process_id() const { return render_process_id_; }
  int frame_routing_id() const { return frame_routing_id_; }
  std::optional<int64_t> navigation_id() const { return navigation_id_; }
  int factory_type() const { return factory_type_; }

  // content::URLLoaderFactory:
  bool CanServe(const content::ResourceRequest& request) override;
  void Load(const content::ResourceRequest& request, Callback callback) override;
  void LoadStreaming(const content::ResourceRequest& request,
                     std::unique_ptr<content::URLLoaderClient> client) override;

 private:
  // Whoever waits for one request: a Load()'s callback or a LoadStreaming()'s client.
  class Answer {
   public:
    explicit Answer(Callback callback);
    explicit Answer(std::unique_ptr<content::URLLoaderClient> client);
    Answer(Answer&&) noexcept;
    Answer& operator=(Answer&&) noexcept;
    ~Answer();

    // A callback that gives a whole result to whoever waits.
    Callback AsCallback() &&;
    // A client that streams to whoever waits.
    std::unique_ptr<content::URLLoaderClient> AsClient() &&;
    // Gives `result` from a task of its own.
    void Post(content::URLLoaderResult result) &&;
    // Has `network` answer, streaming to a client.
    void LoadFrom(content::URLLoaderFactory& network, const content::ResourceRequest& request) &&;

   private:
    Callback callback_;
    std::unique_ptr<content::URLLoaderClient> client_;
  };

  // Who answers `request` (see the file comment).
  void Route(const content::ResourceRequest& request, Answer answer);
  // `network` answers, or `error_without_network` when there is none that serves the request.
  static void LoadFromNetwork(content::URLLoaderFactory* network,
                              const content::ResourceRequest& request,
                              Answer answer,
                              int error_without_network);

  ScriptRequestInterceptor* const interceptor_;
  const SchemeHandlerRegistry::Table* const intercepted_schemes_;
  const int render_process_id_;
  const int frame_routing_id_;
  const std::optional<int64_t> navigation_id_;
  const int factory_type_;
  // Shared with the verdicts in flight, which may outlive the factory.
  std::shared_ptr<content::URLLoaderFactory> network_factory_;
};

}  // namespace brindlex

#endif  // SRC_BROWSER_INTERCEPTING_RESPONDER_FACTORY_H_
