// The fetch script's native functions (fetch() and XMLHttpRequest share them): requests handed
// to the main process, which loads them for the frame's document under the cross-origin rules
// (engine/content/page_fetch.h), and its answers handed back to the script of the context that
// asked. A context that has gone by then hears nothing.
//
// Threading: render thread.
#ifndef ENGINE_RENDERER_FETCH_NATIVES_H_
#define ENGINE_RENDERER_FETCH_NATIVES_H_

#include <v8.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/base/callback.h"
#include "engine/content/renderer_interfaces.h"
#include "engine/renderer/render_frame.h"

namespace content {

// start(method, url, headers, body, mode, credentials, redirect) → the fetch's id, where
// `headers` is names and values in turn, `body` a Uint8Array or null and the modes numbers of
// mojom's Fetch*Mode; cancel(id); startSync(…the same) → [netError, status, statusText, url,
// type, redirected, headers, body]; setEvents(fn), the function that hears fn(0, id, status,
// statusText, url, type, redirected, headers) for a head, fn(1, id, bytes) for each piece of
// the body and fn(2, id, netError) at the end.
void AddFetchNatives(v8::Local<v8::Context> context,
                     v8::Local<v8::Object> natives,
                     RenderFrame::NativeLink* link);

// A fetch the engine makes for itself (a worker's script), on the path and under the rules of a
// page's: `callback` hears the whole answer once it ended, with 0 or the network error that
// ended it. A body that grows past kMaxEngineFetchBytes ends it with net::ERR_FILE_TOO_BIG.
inline constexpr size_t kMaxEngineFetchBytes = size_t{64} << 20;
using EngineFetchCallback = base::OnceCallback<
    void(int32_t net_error, const mojom::FetchResponseHead& head, std::string body)>;
void StartEngineFetch(int32_t routing_id,
                      mojom::FetchRequestParams params,
                      EngineFetchCallback callback);

// The main process's answers (mojom::Renderer's Fetch* messages), for the fetch of their id.
void DispatchFetchHead(const mojom::FetchResponseHead& head);
void DispatchFetchChunk(int32_t fetch_id, std::string_view chunk);
void DispatchFetchEnd(int32_t fetch_id, int32_t net_error);

}  // namespace content

#endif  // ENGINE_RENDERER_FETCH_NATIVES_H_
