// SchemeHandlerRegistry: the schemes whose requests a session's script answers itself, each with
// the kind of answer its handler gives (SchemeHandlerKind), in two independent tables:
//   registered   schemes the engine does not serve; every loader-factory map the browser client
//                builds gets a SchemeResponderFactory per scheme (AddSchemeLoaderFactories);
//   intercepted  schemes the engine would serve itself ("https"); nothing is published for them,
//                the intercepting factory of a load looks each request's scheme up here.
// A scheme is kept exactly as the script gave it (neither case-folded nor checked); one scheme may
// be in both tables.
//
// A map AddSchemeLoaderFactories fills is a snapshot: its factories hold their own copies of the
// handlers, so a scheme unregistered later still answers through the maps made before.
//
// Ownership: the session context owns its registry from its construction to its destruction.
// Threading: UI thread.
#ifndef SRC_BROWSER_SCHEME_HANDLER_REGISTRY_H_
#define SRC_BROWSER_SCHEME_HANDLER_REGISTRY_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/base/callback.h"
#include "engine/content/url_loader_factory.h"

namespace brindlex {

// What the script's answer is: the numbers never leave the process.
enum class SchemeHandlerKind : int32_t {
  kBuffer = 0,
  kString = 1,
  kFile = 2,
  kUrl = 3,
  kStream = 4,
  kAny = 5,
};

// Answers one request of its scheme through `client` (its head, body chunks and end, or its end
// alone for a failure). A client the handler lets go of unanswered ends the request. Copies share
// one handler.
using SchemeHandler =
    base::RepeatingCallback<void(const content::ResourceRequest& request,
                                 std::unique_ptr<content::URLLoaderClient> client)>;

struct SchemeHandlerEntry {
  SchemeHandlerKind kind = SchemeHandlerKind::kBuffer;
  SchemeHandler handler;
};

class SchemeHandlerRegistry {
 public:
  // Scheme -> entry, in byte-wise order of the scheme.
  using Table = std::map<std::string, SchemeHandlerEntry>;

  SchemeHandlerRegistry();
  SchemeHandlerRegistry(const SchemeHandlerRegistry&) = delete;
  SchemeHandlerRegistry& operator=(const SchemeHandlerRegistry&) = delete;
  ~SchemeHandlerRegistry();

  // False, and the table unchanged, when the scheme has a handler there already.
  bool RegisterSchemeHandler(const std::string& scheme,
                             SchemeHandlerKind kind,
                             SchemeHandler handler);
  // False when the scheme had no handler.
  bool UnregisterSchemeHandler(const std::string& scheme);
  bool FindSchemeHandler(const std::string& scheme) const;

  bool RegisterInterceptHandler(const std::string& scheme,
                                SchemeHandlerKind kind,
                                SchemeHandler handler);
  bool UnregisterInterceptHandler(const std::string& scheme);
  bool FindInterceptHandler(const std::string& scheme) const;

  const Table& registered() const { return registered_; }
  // Lives as long as the registry; the intercepting factories keep a view of it.
  const Table& intercepted() const { return intercepted_; }

  // The archive-aware file factory in place of `map`'s file factory, or added when `add_file`
  // and the map has none; then a SchemeResponderFactory for each registered scheme that the map
  // does not serve yet (a factory the map holds for a scheme stays).
  void AddSchemeLoaderFactories(content::URLLoaderFactoryMap* map, bool add_file) const;

 private:
  Table registered_;
  Table intercepted_;
};

// Serves one script-registered scheme by its handler.
class SchemeResponderFactory : public content::URLLoaderFactory {
 public:
  SchemeResponderFactory(std::string scheme, SchemeHandlerKind kind, SchemeHandler handler);
  ~SchemeResponderFactory() override;

  SchemeHandlerKind kind() const { return kind_; }

  // content::URLLoaderFactory:
  bool CanServe(const content::ResourceRequest& request) override;
  // The handler runs at once, inside the call; what it answers may arrive later.
  void Load(const content::ResourceRequest& request, Callback callback) override;
  void LoadStreaming(const content::ResourceRequest& request,
                     std::unique_ptr<content::URLLoaderClient> client) override;

 private:
  const std::string scheme_;
  const SchemeHandlerKind kind_;
  const SchemeHandler handler_;
};

}  // namespace brindlex

#endif  // SRC_BROWSER_SCHEME_HANDLER_REGISTRY_H_
