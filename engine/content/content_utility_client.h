// ContentUtilityClient: the embedder's answers to the engine in a utility process. The embedder
// creates one through its content-main delegate, which owns it for the life of the process.
//
// Threading: unless a method says otherwise, called on the process's main thread.
#ifndef ENGINE_CONTENT_CONTENT_UTILITY_CLIENT_H_
#define ENGINE_CONTENT_CONTENT_UTILITY_CLIENT_H_

namespace content {

class UtilityServiceFactory;

class ContentUtilityClient {
 public:
  virtual ~ContentUtilityClient() = default;

  // Once, before the utility main runs the service its channel was started for: the services of
  // the embedder that run on the main thread. The engine's own come first.
  virtual void RegisterMainThreadServices(UtilityServiceFactory& services) {}
};

}  // namespace content

#endif  // ENGINE_CONTENT_CONTENT_UTILITY_CLIENT_H_
