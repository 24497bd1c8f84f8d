// ContentBrowserClient: the embedder's answers to the engine's questions in the main process.
// The embedder creates one through its content-main delegate; the engine keeps a pointer to it
// for the life of the process (the delegate owns it).
//
// Threading: unless a method says otherwise, called on the UI thread.
#ifndef ENGINE_CONTENT_CONTENT_BROWSER_CLIENT_H_
#define ENGINE_CONTENT_CONTENT_BROWSER_CLIENT_H_

namespace content {

class ContentBrowserClient {
 public:
  virtual ~ContentBrowserClient() = default;
};

}  // namespace content

#endif  // ENGINE_CONTENT_CONTENT_BROWSER_CLIENT_H_
