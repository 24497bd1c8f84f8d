/*
 * Carries changes in the node tree into script and, there, to the page's observers. A script's
 * observe() stores a registration under the node's id and calls wantRecords(), which puts a
 * RecordRelay on the tree. From then on the tree calls OnMutation, the relay calls the
 * mutationRecord hook in each world that has a context, and the hook climbs from the target
 * through parent() to find the observers that asked for this kind of change. Their records wait in
 * the script until a single microtask hands them over. Worlds share the relay, but registrations
 * and records stay in each world's own script.
 */
#include "engine/renderer/mutation_observer.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/renderer/node_tree.h"
#include "engine/renderer/script_natives.h"
#include "engine/renderer/web_interfaces.h"

namespace content {

namespace {

using Info = v8::FunctionCallbackInfo<v8::Value>;
using renderer::NodeTree;

// The observers' script: a function (natives, DOM hooks). Its natives: wantRecords() asks the
// document's tree to tell this frame's worlds of its changes from now on; parent(id) a node's
// parent's id (0: none). It gives the DOM hooks
// mutationRecord(type, target, added, removed, previous, next, name, namespace, old value), which
// the tree's relay calls for every change.
constexpr char kMutationObserverScript[] = R"JS(
(function (native, dom) {
'use strict';
const global = globalThis;
const queueMicrotaskFunction = global.queueMicrotask;
const NodeClass = global.Node;
const TYPES = ['childList', 'attributes', 'characterData'];

// The registered observers of each node, by id: {observer, options, source} (a transient one has
// the registration it came from as its source).
const registrations = new Map();
const observerState = new WeakMap();
function stateOf(object) {
  const state = observerState.get(object);
  if (!state) throw new TypeError('Illegal invocation');
  return state;
}
// Observers with records waiting, and whether their delivery is queued already.
let serials = 0;
const pendingObservers = new Set();
let deliveryQueued = false;

function registrationsOf(id, create) {
  let list = registrations.get(id);
  if (!list && create) { list = []; registrations.set(id, list); }
  return list;
}
function removeRegistrations(id, test) {
  const list = registrations.get(id);
  if (!list) return;
  const kept = list.filter((registered) => !test(registered));
  if (kept.length) registrations.set(id, kept);
  else registrations.delete(id);
}
function dropTransients(observer, state) {
  for (const id of state.transientNodes) removeRegistrations(id, (registered) => registered.observer === observer && registered.source);
  state.transientNodes.clear();
}

const recordState = new WeakMap();
function recordOf(object) {
  const state = recordState.get(object);
  if (!state) throw new TypeError('Illegal invocation');
  return state;
}
let makingRecord = null;
class MutationRecord {
  constructor() {
    if (!makingRecord) throw new TypeError('Illegal constructor');
    recordState.set(this, makingRecord);
    makingRecord = null;
  }
  get type() { return recordOf(this).type; }
  get target() { return dom.wrap(recordOf(this).target); }
  get addedNodes() { const state = recordOf(this); return state.addedList || (state.addedList = dom.staticNodeList(state.added)); }
  get removedNodes() { const state = recordOf(this); return state.removedList || (state.removedList = dom.staticNodeList(state.removed)); }
  get previousSibling() { return dom.wrap(recordOf(this).previous); }
  get nextSibling() { return dom.wrap(recordOf(this).next); }
  get attributeName() { return recordOf(this).name; }
  get attributeNamespace() { return recordOf(this).namespace; }
  get oldValue() { return recordOf(this).oldValue; }
}
Object.defineProperty(MutationRecord.prototype, Symbol.toStringTag, {value: 'MutationRecord', configurable: true});

function optionalBoolean(options, key) { const value = options[key]; return value === undefined ? undefined : !!value; }
function observeOptions(value) {
  if (value !== undefined && value !== null && typeof value !== 'object' && typeof value !== 'function')
    throw new TypeError("Failed to execute 'observe' on 'MutationObserver': The provided value is not of type 'MutationObserverInit'.");
  const init = value || {};
  // Read in the dictionary's member order.
  const attributeFilterValue = init.attributeFilter;
  const attributeOldValue = optionalBoolean(init, 'attributeOldValue');
  let attributes = optionalBoolean(init, 'attributes');
  const characterDataValue = optionalBoolean(init, 'characterData');
  const characterDataOldValue = optionalBoolean(init, 'characterDataOldValue');
  const childList = !!init.childList;
  const subtree = !!init.subtree;
  let attributeFilter;
  if (attributeFilterValue !== undefined) {
    if (attributeFilterValue === null || typeof attributeFilterValue !== 'object' || typeof attributeFilterValue[Symbol.iterator] !== 'function')
      throw new TypeError("Failed to execute 'observe' on 'MutationObserver': The provided value cannot be converted to a sequence.");
    attributeFilter = [...attributeFilterValue].map((name) => { if (typeof name === 'symbol') throw new TypeError('Cannot convert a Symbol value to a string'); return String(name); });
  }
  let characterData = characterDataValue;
  if ((attributeOldValue !== undefined || attributeFilter !== undefined) && attributes === undefined) attributes = true;
  if (characterDataOldValue !== undefined && characterData === undefined) characterData = true;
  const fail = (message) => { throw new TypeError(`Failed to execute 'observe' on 'MutationObserver': ${message}`); };
  if (!childList && !attributes && !characterData) fail("The options object must set at least one of 'attributes', 'characterData', or 'childList' to true.");
  if (attributeOldValue && !attributes) fail("The options object may only set 'attributeOldValue' to true when 'attributes' is true or not present.");
  if (attributeFilter !== undefined && !attributes) fail("The options object may only set 'attributeFilter' when 'attributes' is true or not present.");
  if (characterDataOldValue && !characterData) fail("The options object may only set 'characterDataOldValue' to true when 'characterData' is true or not present.");
  return {childList, attributes: !!attributes, characterData: !!characterData, subtree,
          attributeOldValue: !!attributeOldValue, characterDataOldValue: !!characterDataOldValue, attributeFilter};
}

class MutationObserver {
  constructor(callback) {
    if (arguments.length === 0) throw new TypeError("Failed to construct 'MutationObserver': 1 argument required, but only 0 present.");
    if (typeof callback !== 'function') throw new TypeError("Failed to construct 'MutationObserver': parameter 1 is not of type 'MutationCallback'.");
    observerState.set(this, {callback, records: [], nodes: new Set(), transientNodes: new Set(), serial: ++serials});
  }
  observe(target, options) {
    const state = stateOf(this);
    if (!(target instanceof NodeClass)) throw new TypeError("Failed to execute 'observe' on 'MutationObserver': parameter 1 is not of type 'Node'.");
    const init = observeOptions(options);
    native.wantRecords();
    // An attribute node is no node of the tree: nothing changes it as a target.
    const id = dom.nodeIdOf(target);
    if (id <= 0) return;
    const list = registrationsOf(id, true);
    const existing = list.find((registered) => registered.observer === this && !registered.source);
    if (existing) {
      for (const node of state.transientNodes) removeRegistrations(node, (registered) => registered.source === existing);
      existing.options = init;
      return;
    }
    list.push({observer: this, options: init, source: null});
    state.nodes.add(id);
  }
  disconnect() {
    const state = stateOf(this);
    for (const id of state.nodes) removeRegistrations(id, (registered) => registered.observer === this);
    dropTransients(this, state);
    state.nodes.clear();
    state.records.length = 0;
    pendingObservers.delete(this);
  }
  takeRecords() {
    const state = stateOf(this);
    const records = state.records.splice(0);
    pendingObservers.delete(this);
    return records;
  }
}

// The DOM's "notify mutation observers", in a microtask: every observer with records, in the
// order they were made, gets them (an exception is reported, and the others still get theirs).
function notifyObservers() {
  deliveryQueued = false;
  const observers = [...pendingObservers].sort((a, b) => stateOf(a).serial - stateOf(b).serial);
  pendingObservers.clear();
  for (const observer of observers) {
    const state = stateOf(observer);
    const records = state.records.splice(0);
    dropTransients(observer, state);
    if (records.length === 0) continue;
    try {
      state.callback.call(observer, records, observer);
    } catch (error) {
      dom.reportError(error);
    }
  }
}

function interestedObservers(type, target, name, namespace, oldValue) {
  const interested = new Map();
  for (let id = target, depth = 0; id; id = native.parent(id), depth++) {
    const list = registrations.get(id);
    if (!list) continue;
    for (const {observer, options} of list) {
      if (depth > 0 && !options.subtree) continue;
      if (!options[type]) continue;
      if (type === 'attributes' && options.attributeFilter && (namespace !== null || !options.attributeFilter.includes(name))) continue;
      if (!interested.has(observer)) interested.set(observer, null);
      if ((type === 'attributes' && options.attributeOldValue) || (type === 'characterData' && options.characterDataOldValue)) interested.set(observer, oldValue);
    }
  }
  return interested;
}

// Nodes taken out of an observed subtree stay observed (transiently) until the records are
// delivered, so that changes made to them meanwhile are seen.
function keepRemovedObserved(parent, removed) {
  for (let id = parent; id; id = native.parent(id)) {
    const list = registrations.get(id);
    if (!list) continue;
    for (const registered of list) {
      if (!registered.options.subtree) continue;
      const state = stateOf(registered.observer);
      for (const node of removed) {
        registrationsOf(node, true).push({observer: registered.observer, options: registered.options, source: registered});
        state.transientNodes.add(node);
      }
    }
  }
}

dom.mutationRecord = function (typeIndex, target, added, removed, previous, next, name, namespace, oldValue) {
  if (registrations.size === 0) return;
  const type = TYPES[typeIndex];
  if (type === 'childList' && removed.length) keepRemovedObserved(target, removed);
  const ns = namespace === '' ? null : namespace;
  for (const [observer, old] of interestedObservers(type, target, name, ns, oldValue)) {
    makingRecord = {type, target, added, removed, previous, next,
                    name: type === 'attributes' ? name : null, namespace: type === 'attributes' ? ns : null, oldValue: old};
    stateOf(observer).records.push(new MutationRecord());
    pendingObservers.add(observer);
  }
  if (pendingObservers.size && !deliveryQueued) {
    deliveryQueued = true;
    queueMicrotaskFunction(notifyObservers);
  }
};

Object.defineProperty(MutationObserver.prototype, Symbol.toStringTag, {value: 'MutationObserver', configurable: true});
for (const [name, value] of [['MutationObserver', MutationObserver], ['MutationRecord', MutationRecord]])
  Object.defineProperty(global, name, {value, writable: true, configurable: true, enumerable: false});
})
)JS";

// Reads the link back from the External that InstallMutationObserver attached to the natives. The
// cast is unchecked, so a function using this must have been made with a NativeLink as its data.
// The link's frame can be null, which the callers test before they touch the tree.
RenderFrame::NativeLink* LinkOf(const Info& info) {
  return static_cast<RenderFrame::NativeLink*>(info.Data().As<v8::External>()->Value());
}

// Makes a script string from UTF-8 text and gives callers a usable handle in every case, so the
// result can go straight into an argument list. The length is passed explicitly, so the text is
// not cut at a zero byte.
v8::Local<v8::Value> ScriptString(v8::Isolate* isolate, const std::string& text) {
  v8::Local<v8::String> value;
  if (!v8::String::NewFromUtf8(isolate, text.data(), v8::NewStringType::kNormal,
                               static_cast<int>(text.size()))
           .ToLocal(&value)) {
    // V8 answers with an empty handle when it cannot make the string, for instance when the text
    // is longer than its limit. The empty string stands in for it, since an empty handle among the
    // hook's arguments would crash.
    return v8::String::Empty(isolate);
  }
  return value;
}

// Hands each record of the tree to the DOM script of every world of the frame, made in that
// world's own context, so that no world is handed another world's objects.
class RecordRelay : public NodeTree::MutationListener {
 public:
  // Keeps a plain pointer, not ownership. The relay is destroyed with the tree, and the tree with
  // the frame, so frame_ holds for as long as the tree can call OnMutation.
  explicit RecordRelay(RenderFrame* frame) : frame_(frame) {}

  // Runs synchronously inside the tree's own change, whoever made it. No observer callback runs
  // from the hook itself: it files the records and queues a microtask, so page code doesn't see
  // the tree halfway through an operation. A world whose script has no registrations returns from
  // the hook at once.
  void OnMutation(const NodeTree::MutationRecord& record) override {
    v8::Isolate* isolate = v8::Isolate::GetCurrent();
    // The change may come from native code, such as the parser, with no handle scope open. This
    // one frees the handles made for all the worlds when the call returns.
    v8::HandleScope handle_scope(isolate);
    for (const int world_id : frame_->GetWorldIds()) {
      // Looks a context up without making one. A world that has no context has no observers
      // either, so skipping it loses nothing.
      v8::Local<v8::Context> context = frame_->GetExistingScriptContext(world_id);
      if (context.IsEmpty())
        continue;
      // Entered before the arguments are built, because V8 creates arrays in the current context.
      // The id arrays for added and removed nodes thus belong to the world that receives them, and
      // must be built anew on each turn of the loop.
      v8::Context::Scope context_scope(context);
      // The arguments are matched by position with the script's mutationRecord function. The type
      // goes over as a number that indexes the script's TYPES list, so the enum and that list must
      // keep the same order: index 1 has to mean attributes in both. Nodes go over as ids, with 0
      // for no sibling, and each world wraps them in its own objects. A missing old value becomes
      // null, which keeps it apart from an old value that was the empty string. The script turns
      // an empty namespace into null itself.
      frame_->CallWorldHook(
          world_id, "mutationRecord",
          {v8::Integer::New(isolate, static_cast<int>(record.type)),
           v8::Integer::New(isolate, record.target), IdArray(isolate, record.added),
           IdArray(isolate, record.removed), v8::Integer::New(isolate, record.previous_sibling),
           v8::Integer::New(isolate, record.next_sibling),
           ScriptString(isolate, record.attribute_name),
           ScriptString(isolate, record.attribute_namespace),
           record.old_value ? ScriptString(isolate, *record.old_value)
                            : v8::Local<v8::Value>(v8::Null(isolate)),
           v8::Integer::New(isolate, record.data_offset),
           v8::Integer::New(isolate, record.data_count)});
    }
  }

 private:
  // The frame owns the tree that owns this.
  RenderFrame* const frame_;
};

}  // namespace

// Puts the relay on the tree at the first request and does nothing on later ones. The script calls
// this on every observe() with a valid target and options, and one relay already serves all
// worlds, so a second world's request finds the listener in place. It also does nothing when the
// link has lost its frame or the frame has no tree.
void WantMutationRecords(const Info& info) {
  RenderFrame* frame = LinkOf(info)->frame;
  if (!frame || !frame->node_tree() || frame->node_tree()->has_mutation_listener())
    return;
  // The tree takes ownership of the relay. Until this point the tree builds no records and copies
  // no old values, so a document that nobody observes does not pay for them.
  frame->node_tree()->set_mutation_listener(std::make_unique<RecordRelay>(frame));
}

namespace {

// Lets the script climb the tree by id. Its loops run until they get 0: with node 7 inside 5
// inside document 1, a change on 7 visits 7, 5 and 1 at depths 0, 1 and 2, and the registrations
// at depths above 0 count only if they asked for the subtree. For a removed node the script starts
// at the old parent, since the node itself has already lost its link upwards.
void Parent(const Info& info) {
  RenderFrame* frame = LinkOf(info)->frame;
  // An argument that can't be converted to a number becomes 0, which the tree answers with 0 as it
  // does for other unknown ids.
  const int id = info[0]->Int32Value(info.GetIsolate()->GetCurrentContext()).FromMaybe(0);
  // A lost frame or tree also answers 0, so a script that is still running ends its climb instead
  // of reaching a tree that is gone.
  info.GetReturnValue().Set(frame && frame->node_tree() ? frame->node_tree()->parent(id) : 0);
}

}  // namespace

// Must run after the DOM script has put Node and queueMicrotask on the global, because the
// observer script reads both as it starts and keeps them. A page that later replaces either global
// therefore does not change how observers check targets or queue their delivery.
void InstallMutationObserver(v8::Local<v8::Context> context,
                             RenderFrame::NativeLink* link,
                             v8::Local<v8::Object> dom_hooks) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Object> natives = v8::Object::New(isolate);
  // The External holds the bare address of the link and does not keep it alive, so the link has to
  // outlive the functions made here.
  SetNativeFunctions(context, natives, {{"wantRecords", &WantMutationRecords}, {"parent", &Parent}},
                     v8::External::New(isolate, link));
  // The script evaluates to a function, called with the natives and the DOM hooks in this order.
  // It adds mutationRecord to dom_hooks, the name under which OnMutation calls it, and defines the
  // two interfaces on the global as non-enumerable properties.
  RunInstallerScript(context, kMutationObserverScript, {natives, dom_hooks}, "mutation observer");
}

}  // namespace content
