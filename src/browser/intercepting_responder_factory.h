// InterceptingResponderFactory: stands between a requester (a frame, a worker, a navigation, a
// download) and a session's network factory, and decides per request who answers, in this order:
//   1. the handler of a scheme the session's script intercepted (its SchemeHandlerRegistry's
//      intercepted table), which never meets the web-request listeners;
//   2. when the session's web-request object has any listener (request_stage_handler.h), an
//      InterceptedRequest (intercepted_request.h) that walks the request past them, whether or
//      not their filters match it, with a new request id of the process's counter (a redirect's
//      next hop keeps its request's id);
//   3. otherwise the network factory, unchanged.
// Load() and LoadStreaming() take the same road; a streaming request gets its body as it arrives,
// from a scheme handler as from the network.
//
// Ownership: the engine owns the factory in place of the network factory it wrapped, which the
// factory shares with its requests in flight (they may outlive it); the session outlives the
// factories of its loads, and so does its scheme handler registry. Threading: UI thread.
#ifndef SRC_BROWSER_INTERCEPTING_RESPONDER_FACTORY_H_
#define SRC_BROWSER_INTERCEPTING_RESPONDER_FACTORY_H_

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/content/url_loader_factory.h"
#include "engine/extensions/request_info_record.h"
#include "src/browser/scheme_handler_registry.h"

namespace content {
class BrowserContext;
}  // namespace content

namespace brindlex {

// The frame's routing id of a factory that serves no frame.
using extensions::kNoFrameRoutingId;

class InterceptingResponderFactory : public content::URLLoaderFactory {
 public:
  // `intercepted_schemes` may be null: a load of a session with no scheme handler registry.
  // `session` (may be null: no listeners) is whose web-request listeners the requests meet.
  InterceptingResponderFactory(content::BrowserContext* session,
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
    // True when whoever waits wants the body whole.
    bool wants_whole_body() const { return !callback_.is_null(); }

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

  content::BrowserContext* const session_;
  const SchemeHandlerRegistry::Table* const intercepted_schemes_;
  const int render_process_id_;
  const int frame_routing_id_;
  const std::optional<int64_t> navigation_id_;
  const int factory_type_;
  // Shared with the requests in flight, which may outlive the factory.
  std::shared_ptr<content::URLLoaderFactory> network_factory_;
};

}  // namespace brindlex

#endif  // SRC_BROWSER_INTERCEPTING_RESPONDER_FACTORY_H_
