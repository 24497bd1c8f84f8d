/*
 * Keeps two separate tables of script handlers by scheme and turns the registered one into loader
 * factories. Registering goes through Insert(), which refuses a scheme its table already holds.
 * AddSchemeLoaderFactories() copies each registered handler into a factory of its own, and that
 * factory passes its requests straight to the handler. Intercepted schemes are only stored here
 * and looked up by others.
 */
#include "src/browser/scheme_handler_registry.h"

#include <memory>
#include <utility>

#include "src/browser/archive_file_responder_factory.h"

namespace brindlex {

namespace {

bool Insert(SchemeHandlerRegistry::Table* table,
            const std::string& scheme,
            SchemeHandlerKind kind,
            SchemeHandler handler) {
  // try_emplace() leaves an existing entry alone and reports false in `second`. The handler passed
  // in is used up either way, since it is moved into the temporary entry first.
  return table->try_emplace(scheme, SchemeHandlerEntry{kind, std::move(handler)}).second;
}

}  // namespace

SchemeHandlerRegistry::SchemeHandlerRegistry() = default;
SchemeHandlerRegistry::~SchemeHandlerRegistry() = default;

bool SchemeHandlerRegistry::RegisterSchemeHandler(const std::string& scheme,
                                                  SchemeHandlerKind kind,
                                                  SchemeHandler handler) {
  return Insert(&registered_, scheme, kind, std::move(handler));
}

bool SchemeHandlerRegistry::UnregisterSchemeHandler(const std::string& scheme) {
  return registered_.erase(scheme) > 0;
}

bool SchemeHandlerRegistry::FindSchemeHandler(const std::string& scheme) const {
  return registered_.contains(scheme);
}

bool SchemeHandlerRegistry::RegisterInterceptHandler(const std::string& scheme,
                                                     SchemeHandlerKind kind,
                                                     SchemeHandler handler) {
  return Insert(&intercepted_, scheme, kind, std::move(handler));
}

bool SchemeHandlerRegistry::UnregisterInterceptHandler(const std::string& scheme) {
  return intercepted_.erase(scheme) > 0;
}

bool SchemeHandlerRegistry::FindInterceptHandler(const std::string& scheme) const {
  return intercepted_.contains(scheme);
}

void SchemeHandlerRegistry::AddSchemeLoaderFactories(content::URLLoaderFactoryMap* map,
                                                     bool add_file) const {
  // Runs before the loop, so a file factory put here counts as already present and a script
  // handler registered for the same scheme does not displace it.
  PutArchiveFileResponderFactory(map, add_file);
  for (const auto& [scheme, entry] : registered_) {
    // The entry's handler is copied, not referred to, which lets the factory go on answering after
    // the scheme is unregistered.
    if (!map->contains(scheme))
      (*map)[scheme] = std::make_unique<SchemeResponderFactory>(scheme, entry.kind, entry.handler);
  }
}

SchemeResponderFactory::SchemeResponderFactory(std::string scheme,
                                               SchemeHandlerKind kind,
                                               SchemeHandler handler)
    : scheme_(std::move(scheme)), kind_(kind), handler_(std::move(handler)) {}

SchemeResponderFactory::~SchemeResponderFactory() = default;

bool SchemeResponderFactory::CanServe(const content::ResourceRequest& request) {
  return request.url.scheme() == scheme_;
}

void SchemeResponderFactory::Load(const content::ResourceRequest& request, Callback callback) {
  // The client adapter gathers the streamed answer into one result for the callback, so both ways
  // of loading reach the same handler.
  LoadStreaming(request, content::ClientForWholeResult(std::move(callback)));
}

void SchemeResponderFactory::LoadStreaming(const content::ResourceRequest& request,
                                           std::unique_ptr<content::URLLoaderClient> client) {
  handler_.Run(request, std::move(client));
}

}  // namespace brindlex
