/*
 * Answers media queries for a page's script and tells it when an answer changes. matchMedia parses
 * its text once into a MediaQueryList, and each read of `matches` weighs the parsed queries
 * against fresh numbers from Values. When the frame's values change, NotifyMediaValuesChanged
 * calls the handler that the script left in kMediaChangeSlot, which looks at the lists again and
 * fires "change" where the answer flipped. The frame has to hold its new values before that call,
 * since the handler asks for them itself. InstallMediaQueries sets all this up for one context.
 */
#include "engine/renderer/media_query_list.h"

#include <string>

#include "engine/renderer/render_thread.h"
#include "engine/renderer/web_interfaces.h"
#include "engine/v8/converter.h"

namespace content {

namespace {

using Info = v8::FunctionCallbackInfo<v8::Value>;
using v8_helpers::StringToV8;

// The media query script: a function (natives) that defines the interfaces. Its natives:
// values() gives the frame's media values, setChangeHandler(fn) the function that looks at
// every list again.
constexpr char kMediaQueryScript[] = R"JS(
(function (native) {
'use strict';
const global = globalThis;
const illegal = Symbol('illegal');

// Media Queries: a comma-separated list of queries, each "[not|only] type [and (feature)]*" or
// "(feature) [and (feature)]*"; a query that does not parse matches nothing.
const TYPES = {all: true, screen: true, print: false, speech: false, tv: false, projection: false, handheld: false, braille: false, embossed: false, aural: false, tty: false};
function parseQueryList(text) {
  const trimmed = text.trim();
  if (trimmed === '') return [];
  return splitTopLevel(trimmed).map(parseQuery);
}
function splitTopLevel(text) {
  const parts = [];
  let depth = 0, start = 0;
  for (let i = 0; i < text.length; i++) {
    if (text[i] === '(') depth++;
    else if (text[i] === ')') depth--;
    else if (text[i] === ',' && depth === 0) { parts.push(text.slice(start, i)); start = i + 1; }
  }
  parts.push(text.slice(start));
  return parts;
}
function tokenize(text) {
  const tokens = [];
  const pattern = /\s*(\([^()]*\)|[A-Za-z-]+)\s*/y;
  let match;
  while (pattern.lastIndex < text.length && (match = pattern.exec(text))) tokens.push(match[1]);
  return pattern.lastIndex === text.length || tokens.length && text.slice(pattern.lastIndex).trim() === '' ? tokens : null;
}
function parseQuery(text) {
  const tokens = tokenize(text);
  const invalid = {invalid: true};
  if (!tokens || tokens.length === 0) return invalid;
  const query = {not: false, type: 'all', features: []};
  let at = 0;
  const word = (token) => token && token[0] !== '(' ? token.toLowerCase() : null;
  if (word(tokens[at]) === 'not' || word(tokens[at]) === 'only') { query.not = word(tokens[at]) === 'not'; at++; if (!word(tokens[at])) return invalid; }
  if (word(tokens[at])) {
    const type = word(tokens[at]);
    if (type === 'and' || type === 'not' || type === 'only' || type === 'or') return invalid;
    query.type = type;
    at++;
    if (at < tokens.length && word(tokens[at]) !== 'and') return invalid;
    if (at < tokens.length) at++;
    if (at >= tokens.length && word(tokens[at - 1]) === 'and') return invalid;
  }
  for (; at < tokens.length; at++) {
    const feature = parseFeature(tokens[at]);
    if (!feature) return invalid;
    query.features.push(feature);
    if (at + 1 < tokens.length) {
      if (word(tokens[at + 1]) !== 'and' || at + 2 >= tokens.length) return invalid;
      at++;
    }
  }
  return query;
}
const FEATURE = /^\(\s*([a-z-]+)\s*(?::\s*([^)]*?)\s*)?\)$/i;
const RANGE = /^\(\s*([a-z-]+)\s*(<=|>=|<|>|=)\s*([^)]*?)\s*\)$/i;
function parseFeature(token) {
  let match = FEATURE.exec(token);
  if (match) {
    let name = match[1].toLowerCase();
    let op = match[2] === undefined ? 'boolean' : '=';
    const prefix = /^(-webkit-)?(min|max)-/.exec(name);
    if (prefix) { name = (prefix[1] || '') + name.slice(prefix[0].length); op = prefix[2] === 'min' ? '>=' : '<='; }
    if (op !== '=' && op !== 'boolean' && match[2] === undefined) return null;
    return checkedFeature(name, op, match[2]);
  }
  match = RANGE.exec(token);
  if (match) return checkedFeature(match[1].toLowerCase(), match[2], match[3]);
  return null;
}
const RANGE_FEATURES = ['width', 'height', 'resolution', '-webkit-device-pixel-ratio', 'aspect-ratio', 'color', 'monochrome'];
const DISCRETE = {
  'prefers-color-scheme': ['light', 'dark'], 'prefers-reduced-motion': ['no-preference', 'reduce'],
  orientation: ['portrait', 'landscape'], hover: ['none', 'hover'], 'any-hover': ['none', 'hover'],
  pointer: ['none', 'coarse', 'fine'], 'any-pointer': ['none', 'coarse', 'fine'], 'display-mode': ['browser', 'standalone', 'minimal-ui', 'fullscreen'],
  'forced-colors': ['none', 'active'], 'prefers-contrast': ['no-preference', 'more', 'less', 'custom'], scan: ['interlace', 'progressive'], grid: ['0', '1'],
};
function checkedFeature(name, op, text) {
  if (name in DISCRETE) {
    if (op === 'boolean') return {name, op};
    const value = text.toLowerCase();
    if (op !== '=' || !DISCRETE[name].includes(value)) return null;
    return {name, op, value};
  }
  if (!RANGE_FEATURES.includes(name)) return null;
  if (op === 'boolean') return {name, op};
  const value = parseValue(name, text);
  return value === null ? null : {name, op, value};
}
const LENGTH_UNITS = {px: 1, em: 16, rem: 16, in: 96, cm: 96 / 2.54, mm: 96 / 25.4, q: 96 / 101.6, pt: 96 / 72, pc: 16};
const RESOLUTION_UNITS = {dppx: 1, x: 1, dpi: 1 / 96, dpcm: 2.54 / 96};
function parseValue(name, text) {
  const match = /^([+-]?(?:\d+\.?\d*|\.\d+)(?:e[+-]?\d+)?)\s*([a-z]*)(?:\s*\/\s*(\d+))?$/i.exec(text.trim());
  if (!match) return null;
  const number = Number(match[1]);
  const unit = match[2].toLowerCase();
  if (name === 'aspect-ratio') return unit === '' ? number / (match[3] ? Number(match[3]) : 1) : null;
  if (match[3] !== undefined) return null;
  if (name === 'width' || name === 'height') return unit in LENGTH_UNITS ? number * LENGTH_UNITS[unit] : (unit === '' && number === 0 ? 0 : null);
  if (name === 'resolution') return unit in RESOLUTION_UNITS ? number * RESOLUTION_UNITS[unit] : null;
  return unit === '' ? number : null;
}

function featureValue(name, values) {
  switch (name) {
    case 'width': return values.width;
    case 'height': return values.height;
    case 'resolution': case '-webkit-device-pixel-ratio': return values.devicePixelRatio;
    case 'aspect-ratio': return values.height ? values.width / values.height : 0;
    case 'color': return 8;
    case 'monochrome': return 0;
    case 'prefers-color-scheme': return values.dark ? 'dark' : 'light';
    case 'prefers-reduced-motion': return values.reducedMotion ? 'reduce' : 'no-preference';
    case 'orientation': return values.height >= values.width ? 'portrait' : 'landscape';
    case 'hover': case 'any-hover': return 'hover';
    case 'pointer': case 'any-pointer': return 'fine';
    case 'display-mode': return 'browser';
    case 'forced-colors': return 'none';
    case 'prefers-contrast': return 'no-preference';
    case 'scan': return 'progressive';
    case 'grid': return '0';
  }
}
// A discrete feature alone is true unless its value is its "none" ("no-preference", "none").
const FALSE_WHEN_ALONE = ['no-preference', 'none', '0'];
function matchesFeature(feature, values) {
  const actual = featureValue(feature.name, values);
  if (feature.op === 'boolean') return typeof actual === 'number' ? actual !== 0 : !FALSE_WHEN_ALONE.includes(actual);
  switch (feature.op) {
    case '=': return typeof actual === 'number' ? Math.abs(actual - feature.value) < 1e-9 : actual === feature.value;
    case '<': return actual < feature.value;
    case '<=': return actual <= feature.value + 1e-9;
    case '>': return actual > feature.value;
    case '>=': return actual >= feature.value - 1e-9;
  }
  return false;
}
function matchesQuery(query, values) {
  if (query.invalid) return false;
  const matched = (TYPES[query.type] === true) && query.features.every((feature) => matchesFeature(feature, values));
  if (!(query.type in TYPES)) return query.not;
  return query.not ? !matched : matched;
}
function matchesList(queries, values) {
  return queries.length === 0 || queries.some((query) => matchesQuery(query, values));
}

class MediaQueryListEvent extends Event {
  constructor(type, init = {}) {
    super(type, init);
    this.media = init.media === undefined ? '' : String(init.media);
    this.matches = !!init.matches;
  }
}

const state = new WeakMap();
const lists = new Set();
class MediaQueryList extends EventTarget {
  constructor(token, media) {
    if (token !== illegal) throw new TypeError('Illegal constructor');
    super();
    const queries = parseQueryList(media);
    state.set(this, {media: media.trim().replace(/\s+/g, ' '), queries, matches: matchesList(queries, native.values())});
    this.onchange = null;
    lists.add(new WeakRef(this));
  }
  get media() { return state.get(this).media; }
  get matches() {
    const record = state.get(this);
    return matchesList(record.queries, native.values());
  }
  addListener(listener) { this.addEventListener('change', listener); }
  removeListener(listener) { this.removeEventListener('change', listener); }
}
for (const cls of [MediaQueryList, MediaQueryListEvent])
  Object.defineProperty(cls.prototype, Symbol.toStringTag, {value: cls.name, configurable: true});

native.setChangeHandler(() => {
  const values = native.values();
  for (const ref of lists) {
    const list = ref.deref();
    if (!list) { lists.delete(ref); continue; }
    const record = state.get(list);
    const matches = matchesList(record.queries, values);
    if (matches === record.matches) continue;
    record.matches = matches;
    list.dispatchEvent(new MediaQueryListEvent('change', {media: record.media, matches}));
  }
});

function matchMedia(query) {
  if (arguments.length < 1) throw new TypeError("Failed to execute 'matchMedia' on 'Window': 1 argument required, but only 0 present.");
  return new MediaQueryList(illegal, `${query}`);
}
for (const [name, value] of Object.entries({matchMedia, MediaQueryList, MediaQueryListEvent}))
  Object.defineProperty(global, name, {value, writable: true, configurable: true, enumerable: false});
})
)JS";

// Fits only functions created with an External as their data, here `values`. `setChangeHandler`
// carries a slot number there instead.
RenderFrame::NativeLink* LinkOf(const Info& info) {
  return static_cast<RenderFrame::NativeLink*>(info.Data().As<v8::External>()->Value());
}

// values(): the frame's media values; the defaults once its document has gone.
void Values(const Info& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // Script can keep a MediaQueryList and read `matches` after its document has gone. The link is
  // still there then, but its frame is null and has to be tested before use.
  RenderFrame* frame = LinkOf(info)->frame;
  // Held by value, so the properties below come from one snapshot. The script calls this again for
  // each new list and each read of `matches`, which is why no cached answer can go stale there;
  // the change handler calls it once and judges its lists by the same values.
  const mojom::MediaValues media = frame ? frame->media_values() : mojom::MediaValues();
  v8::Local<v8::Object> out = v8::Object::New(isolate);
  // The names given here are the ones the script's featureValue reads, and a mismatch would raise
  // no error: without "dark" the scheme would just read as light, and without "width" the width
  // comparisons would come out false. The ratio is a Number and not an Integer because it can be a
  // fraction such as 1.5, which "(min-resolution: 144dpi)" needs: 144 / 96 = 1.5. A height of 0 is
  // allowed, as the script then takes 0 for the aspect ratio instead of dividing.
  auto set = [&](const char* name, v8::Local<v8::Value> value) {
    out->Set(context, StringToV8(isolate, name), value).Check();
  };
  set("width", v8::Integer::New(isolate, media.viewport_width));
  set("height", v8::Integer::New(isolate, media.viewport_height));
  set("devicePixelRatio", v8::Number::New(isolate, media.device_scale_factor));
  set("dark", v8::Boolean::New(isolate, media.prefers_dark_color_scheme));
  set("reducedMotion", v8::Boolean::New(isolate, media.prefers_reduced_motion));
  // The width and height are in CSS pixels as far as the script is concerned: it turns other units
  // into pixels before comparing, so "(min-width: 40em)" becomes 40 * 16 = 640 and holds from a
  // width of 640 up.
  info.GetReturnValue().Set(out);
}

}  // namespace

// Each context gets its own run of the script, and with it its own set of lists and its own
// handler slot. For that reason a change has to be announced world by world.
void InstallMediaQueries(v8::Local<v8::Context> context, RenderFrame::NativeLink* link) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  // A bare pointer that V8 does not own, so the link has to outlive `values`, which script can
  // reach for as long as it holds a list.
  v8::Local<v8::External> data = v8::External::New(isolate, link);
  // Made without a context argument, the object belongs to the current context, so `context` has
  // to be entered before this is called.
  v8::Local<v8::Object> natives = v8::Object::New(isolate);
  natives
      ->Set(context, StringToV8(isolate, "values"),
            v8::Function::New(context, &Values, data).ToLocalChecked())
      .Check();
  // SetSlotFunction learns from its data which slot to fill. It has to be the slot
  // NotifyMediaValuesChanged calls, or lists would still answer `matches` correctly but "change"
  // would not fire.
  natives
      ->Set(
          context, StringToV8(isolate, "setChangeHandler"),
          v8::Function::New(context, &SetSlotFunction, v8::Integer::New(isolate, kMediaChangeSlot))
              .ToLocalChecked())
      .Check();
  // Comes last because the script calls setChangeHandler as it runs. Its classes extend Event and
  // EventTarget, so those have to be on the global already. `values` is not called yet; that waits
  // for the first matchMedia. A query that does not parse is kept as one that matches nothing,
  // without spoiling its neighbours: "(bogus), (min-width: 600px)" still matches at width 800. An
  // empty text gives no queries and matches.
  RunInstallerScript(context, kMediaQueryScript, {natives}, "media queries");
}

// Compares with the answer stored at the last notification, or at creation, and not with what
// script last read, so reading `matches` early does not swallow an event. With "(max-width:
// 600px)", going from width 800 to 500 flips false to true and fires "change"; going on from 500
// to 400 leaves it true and fires nothing. The handler also forgets lists that have been garbage
// collected.
void NotifyMediaValuesChanged(RenderFrame* frame) {
  // One scope serves the whole loop, so the context handles of the worlds visited stay until the
  // function returns.
  v8::HandleScope handle_scope(RenderThread::Get()->isolate());
  // The handler runs the page's own "change" listeners, and these may bring about the end of the
  // frame. The weak pointer shows that without touching `frame` itself.
  base::WeakPtr<RenderFrame> self = frame->GetWeakPtr();
  for (const int world_id : frame->GetWorldIds()) {
    // Tested on each round, before `frame` is used again. A frame that goes during the last round
    // needs no test, as nothing after the loop uses it.
    if (!self)
      return;
    // Asks for a context that exists already. A world without one has no lists to update and is
    // skipped. The handler gets no arguments, as it reads the new values through `values`.
    v8::Local<v8::Context> context = frame->GetExistingScriptContext(world_id);
    if (!context.IsEmpty())
      CallSlotFunction(context, kMediaChangeSlot,
                       [](v8::Isolate*) { return std::vector<v8::Local<v8::Value>>(); });
  }
}

}  // namespace content
