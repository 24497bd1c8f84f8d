#include "engine/renderer/performance_natives.h"

#include <cmath>
#include <utility>
#include <vector>

#include "engine/renderer/document_timing.h"
#include "engine/renderer/script_natives.h"
#include "engine/renderer/script_text.h"

namespace content {

namespace {

using Info = v8::FunctionCallbackInfo<v8::Value>;

// Times a page reads are coarsened to 5 microseconds, so that they cannot time what they should
// not (a cache hit, another origin's work) finely.
double Coarsened(double milliseconds) {
  return std::floor(milliseconds * 200) / 200;
}

const DocumentTiming* TimingOf(const Info& info) {
  RenderFrame* frame =
      static_cast<RenderFrame::NativeLink*>(info.Data().As<v8::External>()->Value())->frame;
  return frame ? &frame->document_timing() : nullptr;
}

// now(): milliseconds since the document's time origin.
void Now(const Info& info) {
  const DocumentTiming* timing = TimingOf(info);
  info.GetReturnValue().Set(
      timing ? Coarsened(timing->MillisecondsSinceOrigin(base::TimeTicks::Now())) : 0.0);
}

// timeOrigin(): the origin in milliseconds since the Unix epoch.
void TimeOrigin(const Info& info) {
  const DocumentTiming* timing = TimingOf(info);
  info.GetReturnValue().Set(timing ? Coarsened(timing->OriginSinceUnixEpochMs()) : 0.0);
}

// resources(from): [url, initiator type, start, end, body size, status, …] of the resources
// loaded since the `from`-th.
void Resources(const Info& info) {
  v8::Isolate* isolate = info.GetIsolate();
  const DocumentTiming* timing = TimingOf(info);
  const uint32_t from = info[0]->Uint32Value(isolate->GetCurrentContext()).FromMaybe(0);
  std::vector<v8::Local<v8::Value>> values;
  if (timing) {
    const std::vector<ResourceTiming>& resources = timing->resources();
    for (size_t i = from; i < resources.size(); ++i) {
      const ResourceTiming& resource = resources[i];
      v8::Local<v8::String> url;
      v8::Local<v8::String> initiator;
      if (!Utf8ToScript(isolate, resource.url).ToLocal(&url) ||
          !Utf8ToScript(isolate, resource.initiator_type).ToLocal(&initiator)) {
        return;
      }
      values.push_back(url);
      values.push_back(initiator);
      values.push_back(
          v8::Number::New(isolate, Coarsened(timing->MillisecondsSinceOrigin(resource.start))));
      values.push_back(
          v8::Number::New(isolate, Coarsened(timing->MillisecondsSinceOrigin(resource.end))));
      values.push_back(v8::Number::New(isolate, static_cast<double>(resource.body_size)));
      values.push_back(v8::Integer::New(isolate, resource.status));
    }
  }
  info.GetReturnValue().Set(v8::Array::New(isolate, values.data(), values.size()));
}

}  // namespace

void AddPerformanceNatives(v8::Local<v8::Context> context,
                           v8::Local<v8::Object> natives,
                           RenderFrame::NativeLink* link) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::External> data = v8::External::New(isolate, link);
  SetNativeFunctions(context, natives,
                     {{"now", Now}, {"timeOrigin", TimeOrigin}, {"resources", Resources}}, data);
}

}  // namespace content
