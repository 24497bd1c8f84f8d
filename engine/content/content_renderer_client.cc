/*
 * Gives the script-context hooks empty default bodies, so an embedder overrides only those it
 * needs; defining them here lets v8.h complete v8::Local, which a function that takes it by value
 * needs at its definition.
 */
#include "engine/content/content_renderer_client.h"

#include <v8.h>

namespace content {

void ContentRendererClient::DidCreateScriptContext(RenderFrame* render_frame,
                                                   v8::Local<v8::Context> context,
                                                   int world_id) {}

void ContentRendererClient::WillReleaseScriptContext(RenderFrame* render_frame,
                                                     v8::Local<v8::Context> context,
                                                     int world_id) {}

void ContentRendererClient::WorkerScriptReadyForEvaluationOnWorkerThread(
    v8::Local<v8::Context> context,
    const WebPreferences& preferences,
    const std::string& url) {}

void ContentRendererClient::WillDestroyWorkerContextOnWorkerThread(v8::Local<v8::Context> context) {
}

}  // namespace content
