/*
 * Gives a page its img element and Image() constructor, with the loading behind them. The script
 * keeps the state of the elements and numbers their requests; native code carries just that
 * number, so a load passes from Load through Fetch, a worker thread's DecodeImageSize and Complete
 * back to the script's completion function. Changing src during a load does not stop the native
 * work: with src set twice, requests 1 and 2 both run on, but 1 has left the script's pending map
 * and its result is dropped. InstallImageElement has to run first, as it fills the completion
 * slot.
 */
#include "engine/renderer/image_element.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/location.h"
#include "engine/base/task_runner.h"
#include "engine/renderer/render_thread.h"
#include "engine/renderer/web_interfaces.h"
#include "engine/ui/bitmap.h"
#include "engine/ui/jpeg_codec.h"
#include "engine/ui/png_codec.h"
#include "engine/v8/converter.h"

namespace content {

namespace {

using Info = v8::FunctionCallbackInfo<v8::Value>;
using v8_helpers::StringToV8;

// The image script: a function (natives, DOM hooks). Its natives: load(id, url) starts loading
// `url` for request `id`; setCompletion(fn) the function fn(id, ok, width, height) that hears how
// a request ended.
constexpr char kImageScript[] = R"JS(
(function (native, dom) {
'use strict';
const global = globalThis;
// The DOM's own (empty) HTMLImageElement, when it has one, stays in the chain.
const HTMLElementClass = global.HTMLImageElement || global.HTMLElement;
const EventClass = global.Event;
const DOMExceptionClass = global.DOMException;
const setTimeoutFunction = global.setTimeout;

// Each element's image request: its id (0 when none is under way), whether it ended, whether it
// ended broken, the picture's size, and the decode() calls that wait.
const requests = new WeakMap();
const pending = new Map();
let nextRequest = 1;
function requestOf(element) {
  let request = requests.get(element);
  if (!request) {
    request = {id: 0, complete: true, broken: false, width: 0, height: 0, currentSrc: '', waiters: []};
    requests.set(element, request);
  }
  return request;
}
function settleWaiters(request) {
  for (const waiter of request.waiters.splice(0)) {
    if (request.broken) waiter.reject(new DOMExceptionClass('The source image cannot be decoded.', 'EncodingError'));
    else waiter.resolve();
  }
}
function fire(element, type) { element.dispatchEvent(new EventClass(type)); }

// The standard's "update the image data": what went before is dropped, and the new source loads.
function updateImageData(element) {
  const request = requestOf(element);
  if (request.id) pending.delete(request.id);
  request.id = 0;
  const src = element.getAttribute('src');
  if (src === null || src === '') {
    request.complete = true;
    request.broken = src === '';
    request.width = request.height = 0;
    request.currentSrc = '';
    settleWaiters(request);
    // An empty source is an error; no source at all is nothing to load.
    if (src === '') setTimeoutFunction(() => { if (request.id === 0 && element.getAttribute('src') === '') fire(element, 'error'); }, 0);
    return;
  }
  // decode() calls made for the old source learn that it is gone.
  request.broken = true;
  settleWaiters(request);
  request.complete = false;
  request.broken = false;
  request.currentSrc = element.src;
  request.id = nextRequest++;
  pending.set(request.id, element);
  native.load(request.id, request.currentSrc);
}

native.setCompletion((id, ok, width, height) => {
  const element = pending.get(id);
  pending.delete(id);
  if (!element) return;
  const request = requestOf(element);
  if (request.id !== id) return;
  request.id = 0;
  request.complete = true;
  request.broken = !ok;
  request.width = ok ? width : 0;
  request.height = ok ? height : 0;
  settleWaiters(request);
  fire(element, ok ? 'load' : 'error');
});

function reflect(cls, attribute, property = attribute) {
  Object.defineProperty(cls.prototype, property, {
    get() { return this.getAttribute(attribute) || ''; },
    set(value) { this.setAttribute(attribute, value); },
    configurable: true, enumerable: true,
  });
}
function dimension(cls, attribute, natural) {
  Object.defineProperty(cls.prototype, attribute, {
    // No layout: the attribute's number, else the picture's own.
    get() {
      const value = parseInt(this.getAttribute(attribute), 10);
      return Number.isFinite(value) && value >= 0 ? value : this[natural];
    },
    set(value) { this.setAttribute(attribute, String(Number(value) >>> 0)); },
    configurable: true, enumerable: true,
  });
}

class HTMLImageElement extends HTMLElementClass {
  constructor() {
    super();
    if (this.getAttribute('src') !== null) updateImageData(this);
  }
  get naturalWidth() { return requestOf(this).width; }
  get naturalHeight() { return requestOf(this).height; }
  get complete() { return requestOf(this).complete; }
  get currentSrc() { return requestOf(this).currentSrc; }
  decode() {
    const request = requestOf(this);
    return new Promise((resolve, reject) => {
      if (!request.complete) request.waiters.push({resolve, reject});
      else if (request.broken || request.currentSrc === '') reject(new DOMExceptionClass('The source image cannot be decoded.', 'EncodingError'));
      else resolve();
    });
  }
  [dom.attributeChangedSymbol](name) {
    if (name === 'src' || name === 'srcset' || name === 'crossorigin') updateImageData(this);
  }
}
reflect(HTMLImageElement, 'alt');
reflect(HTMLImageElement, 'crossorigin', 'crossOrigin');
reflect(HTMLImageElement, 'decoding');
reflect(HTMLImageElement, 'loading');
reflect(HTMLImageElement, 'srcset');
dimension(HTMLImageElement, 'width', 'naturalWidth');
dimension(HTMLImageElement, 'height', 'naturalHeight');
Object.defineProperty(HTMLImageElement.prototype, Symbol.toStringTag, {value: 'HTMLImageElement', configurable: true});
dom.defineElementClass('img', HTMLImageElement);

// The legacy factory: new Image(width, height) is an <img> of the document.
function Image(width, height) {
  if (!new.target) throw new TypeError("Failed to construct 'Image': Please use the 'new' operator.");
  const element = global.document.createElement('img');
  if (width !== undefined) element.width = width;
  if (height !== undefined) element.height = height;
  return element;
}
Object.defineProperty(Image, 'prototype', {value: HTMLImageElement.prototype, writable: false});
for (const [name, value] of Object.entries({HTMLImageElement, Image}))
  Object.defineProperty(global, name, {value, writable: true, configurable: true, enumerable: false});
})
)JS";

// Fits only functions created with the link as their data, which here means `load`.
// `setCompletion` carries a slot number instead, so it must not be read through this cast.
RenderFrame::NativeLink* LinkOf(const Info& info) {
  return static_cast<RenderFrame::NativeLink*>(info.Data().As<v8::External>()->Value());
}

// Reports the end of one request to the script. A missing `size` stands for failure of any kind,
// be it network, status or decoding: request 3 ends as (3, true, 640, 480) for a 640 by 480
// picture and as (3, false, 0, 0) otherwise, which the script turns into "load" or "error".
void Complete(RenderFrame::NativeLink* link, double id, std::optional<ImageSize> size) {
  // This runs as a posted task, not inside a call from script, so it opens its own scope for the
  // handles below.
  v8::HandleScope handle_scope(RenderThread::Get()->isolate());
  // The page can go away while its picture is fetched or decoded. The link outlives it, and an
  // empty context means that nobody is left to tell.
  v8::Local<v8::Context> context = LiveContextOf(link);
  if (context.IsEmpty())
    return;
  // The order has to match the script's (id, ok, width, height). The page's load and error
  // listeners run inside this call, so page state may have changed once it returns.
  CallSlotFunction(context, kImageCompletionSlot, [&](v8::Isolate* isolate) {
    return std::vector<v8::Local<v8::Value>>{v8::Number::New(isolate, id),
                                             v8::Boolean::New(isolate, size.has_value()),
                                             v8::Integer::New(isolate, size ? size->width : 0),
                                             v8::Integer::New(isolate, size ? size->height : 0)};
  });
}

// Fetches on the render thread, as every sub-resource of the frame is fetched, in a task of its
// own so that the script that set the source goes on first; decodes on a worker thread.
void Fetch(RenderFrame::NativeLink* link, double id, std::string url) {
  RenderThread* thread = RenderThread::Get();
  // Load has checked the frame already, but this is a later task and the frame may have gone in
  // between.
  if (!link->frame || !thread)
    return;
  mojom::FetchedResource resource;
  // The callback fills the local `resource` through a bare pointer and the lines below read it at
  // once, so this depends on FetchResource running the callback before it returns.
  thread->host()->FetchResource(link->frame->routing_id(), url,
                                base::BindOnce([](mojom::FetchedResource* out,
                                                  const mojom::FetchedResource& in) { *out = in; },
                                               &resource));
  // A response can come without a network error and still be no picture: a 404 with net_error 0
  // ends here, undecoded. Any status below 400, 0 included, goes on, and the bytes then decide.
  if (resource.net_error != 0 || resource.http_status >= 400) {
    // Posted rather than called, so that failure reaches the script in a task of its own, just as
    // success does.
    thread->task_runner()->PostTask(
        FROM_HERE, base::BindOnce(&Complete, link, id, std::optional<ImageSize>()));
    return;
  }
  // The body moves into the task, so the worker owns the bytes its span points to. The worker
  // passes `link` along without looking into it, since the frame and its script context belong to
  // the render thread. `reply_runner` is shared to keep the runner alive until decoding is over.
  PostToWorkerThread(base::BindOnce(
      [](std::string body, RenderFrame::NativeLink* link, double id,
         std::shared_ptr<base::SingleThreadTaskRunner> reply_runner) {
        std::optional<ImageSize> size =
            DecodeImageSize(std::span(reinterpret_cast<const uint8_t*>(body.data()), body.size()));
        // Links live as long as the process (RenderThread::NewNativeLink).
        reply_runner->PostTask(FROM_HERE, base::BindOnce(&Complete, link, id, size));
      },
      std::move(resource.body), link, id, thread->task_runner()));
}

// load(id, url)
void Load(const Info& info) {
  RenderFrame::NativeLink* link = LinkOf(info);
  if (!link->frame || !info[1]->IsString())
    return;
  v8::Isolate* isolate = info.GetIsolate();
  // Ids stay doubles all the way, as script numbers are, and come back unchanged as the key of the
  // pending map. The script counts from 1, so the fallback 0 matches no request.
  const double id = info[0]->NumberValue(isolate->GetCurrentContext()).FromMaybe(0);
  std::string url;
  if (!v8_helpers::ConvertFromV8(isolate, info[1], &url))
    return;
  // The task takes a plain C++ string and the link but no V8 handle, because local handles made
  // here end with this call.
  RenderThread::Get()->task_runner()->PostTask(FROM_HERE,
                                               base::BindOnce(&Fetch, link, id, std::move(url)));
}

}  // namespace

// Decodes the whole picture just to learn its size; the pixels go with `bitmap` on return. A file
// with a good signature thus still fails if its codec refuses the rest.
std::optional<ImageSize> DecodeImageSize(std::span<const uint8_t> bytes) {
  static constexpr uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G'};
  static constexpr uint8_t kJpegSignature[] = {0xFF, 0xD8, 0xFF};
  // The length test comes first because std::equal walks the whole signature and would read past a
  // shorter input. The two bytes FF D8 fail the JPEG test as 2 < 3, and empty input fails both.
  auto starts_with = [&](std::span<const uint8_t> signature) {
    return bytes.size() >= signature.size() &&
           std::equal(signature.begin(), signature.end(), bytes.begin());
  };
  gfx::Bitmap bitmap;
  // The leading bytes pick the codec, not the URL or a content type, so a JPEG under a .png name
  // still decodes.
  const bool decoded = starts_with(kPngSignature)    ? gfx::PngCodec::Decode(bytes, &bitmap)
                       : starts_with(kJpegSignature) ? gfx::JpegCodec::Decode(bytes, &bitmap)
                                                     : false;
  if (!decoded)
    return std::nullopt;
  return ImageSize{bitmap.width(), bitmap.height()};
}

void InstallImageElement(v8::Local<v8::Context> context,
                         RenderFrame::NativeLink* link,
                         v8::Local<v8::Object> dom_hooks) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Object> natives = v8::Object::New(isolate);
  // The External holds a bare pointer and owns nothing, so the link has to outlive the function.
  natives
      ->Set(context, StringToV8(isolate, "load"),
            v8::Function::New(context, &Load, v8::External::New(isolate, link)).ToLocalChecked())
      .Check();
  // The slot number has to be the one Complete calls, or results would not reach the script.
  natives
      ->Set(context, StringToV8(isolate, "setCompletion"),
            v8::Function::New(context, &SetSlotFunction,
                              v8::Integer::New(isolate, kImageCompletionSlot))
                .ToLocalChecked())
      .Check();
  // Both natives have to be set by now, as the script calls setCompletion while it runs. It also
  // takes HTMLElement, Event, DOMException and setTimeout from the global at this moment, so the
  // DOM has to be in place; a page that replaces those globals later does not affect it.
  RunInstallerScript(context, kImageScript, {natives, dom_hooks}, "images");
}

}  // namespace content
