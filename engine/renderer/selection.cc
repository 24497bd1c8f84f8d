/*
 * Gives a frame document's global its Selection class, the getSelection() functions and the
 * onselectionchange property by running an embedded script in the V8 context. The script's closure
 * holds the state that the methods share: the current range, its direction and a flag for an event
 * not yet sent. Methods such as collapse() and extend() check their arguments, build a new range
 * and store it through setRange(), which also schedules the event. The getters work out anchor and
 * focus from the stored range when asked, so no second copy has to be kept in step.
 */
#include "engine/renderer/selection.h"

#include "engine/renderer/web_interfaces.h"

namespace content {

namespace {

// The text evaluates to a function, and nothing is installed until that function is called.
// Direction is kept beside the range because a range's start cannot follow its end: with the
// anchor at offset 5 of a text, extend() to offset 2 stores the range 2 to 5 as 'backward', and
// anchorOf() then reads the range's end, 5. Offsets go through `>>> 0`, so -1 becomes 4294967295
// and checkPoint() throws IndexSizeError. In collapse() and extend() that check runs before
// inDocument(): a bad offset throws even for a detached node, while a good one there changes
// nothing.
const char kSelectionScript[] = R"JS(
(function () {
'use strict';
const global = globalThis;
const {DOMException, Event, Node, Range, Document, DocumentType} = global;
const document = global.document;
// The range operations a selection uses, taken before any page script could replace them.
const rangeMethods = {};
for (const name of ['setStart', 'setEnd', 'collapse', 'selectNodeContents', 'comparePoint', 'intersectsNode', 'deleteContents', 'toString', 'isPointInRange'])
  rangeMethods[name] = Range.prototype[name];
const rangeGetter = (name) => Object.getOwnPropertyDescriptor(Object.getPrototypeOf(Range.prototype), name)?.get ??
    Object.getOwnPropertyDescriptor(Range.prototype, name).get;
const startContainer = rangeGetter('startContainer'), startOffset = rangeGetter('startOffset');
const endContainer = rangeGetter('endContainer'), endOffset = rangeGetter('endOffset');
const collapsedOf = rangeGetter('collapsed');
const call = (method, object, ...args) => Reflect.apply(method, object, args);
const createRange = Document.prototype.createRange;
const nodeLength = (node) => {
  const type = node.nodeType;
  if (type === Node.DOCUMENT_TYPE_NODE) return 0;
  if (type === Node.TEXT_NODE || type === Node.COMMENT_NODE || type === Node.PROCESSING_INSTRUCTION_NODE || type === Node.CDATA_SECTION_NODE) return node.data.length;
  return node.childNodes.length;
};

function domError(name, message) { return new DOMException(message, name); }
function needArguments(given, needed, method) {
  if (given < needed)
    throw new TypeError(`Failed to execute '${method}' on 'Selection': ${needed} argument${needed === 1 ? '' : 's'} required, but only ${given} present.`);
}
function nodeOrThrow(value, method, index, nullable) {
  if (nullable && value === null) return null;
  if (!(value instanceof Node)) throw new TypeError(`Failed to execute '${method}' on 'Selection': parameter ${index} is not of type 'Node'.`);
  return value;
}
function offsetOf(value) { return Number(value) >>> 0; }

// The document's one selection: a range (or none) and a direction; its anchor and focus are the
// range's ends in that direction.
let range = null;
let direction = 'none';
let changePending = false;
// selectionchange comes in a task of its own, once for the changes one task made.
function selectionChanged() {
  if (changePending) return;
  changePending = true;
  global.setTimeout(() => {
    changePending = false;
    document.dispatchEvent(new Event('selectionchange'));
  }, 0);
}
function setRange(newRange, newDirection) {
  range = newRange;
  direction = newRange === null ? 'none' : newDirection;
  selectionChanged();
}
function inDocument(node) { return node.getRootNode() === document; }
function checkPoint(node, offset, method) {
  if (node.nodeType === Node.DOCUMENT_TYPE_NODE) throw domError('InvalidNodeTypeError', `Failed to execute '${method}' on 'Selection': The node provided is of type 'DocumentType'.`);
  if (offset > nodeLength(node)) throw domError('IndexSizeError', `Failed to execute '${method}' on 'Selection': The offset ${offset} is larger than the node's length (${nodeLength(node)}).`);
}
function newRangeAt(node, offset) {
  const made = call(createRange, document);
  call(rangeMethods.setStart, made, node, offset);
  call(rangeMethods.collapse, made, true);
  return made;
}
const anchorOf = () => (direction === 'backward' ? [call(endContainer, range), call(endOffset, range)] : [call(startContainer, range), call(startOffset, range)]);
const focusOf = () => (direction === 'backward' ? [call(startContainer, range), call(startOffset, range)] : [call(endContainer, range), call(endOffset, range)]);
// Whether point a comes before point b in tree order (both in the document).
function before(aNode, aOffset, bNode, bOffset) {
  const probe = newRangeAt(bNode, bOffset);
  return call(rangeMethods.comparePoint, probe, aNode, aOffset) < 0;
}

// A new range from the anchor to the focus, backward when the focus comes first.
function selectBetween(anchorNode, anchorOffset, focusNode, focusOffset) {
  const backward = before(focusNode, focusOffset, anchorNode, anchorOffset);
  const [start, end] = backward ? [[focusNode, focusOffset], [anchorNode, anchorOffset]] : [[anchorNode, anchorOffset], [focusNode, focusOffset]];
  const made = call(createRange, document);
  call(rangeMethods.setStart, made, ...start);
  call(rangeMethods.setEnd, made, ...end);
  setRange(made, backward ? 'backward' : 'forward');
}

const selectionKey = Symbol('Selection');
class Selection {
  constructor(key = undefined) { if (key !== selectionKey) throw new TypeError('Illegal constructor'); }
  get anchorNode() { return range ? anchorOf()[0] : null; }
  get anchorOffset() { return range ? anchorOf()[1] : 0; }
  get focusNode() { return range ? focusOf()[0] : null; }
  get focusOffset() { return range ? focusOf()[1] : 0; }
  get isCollapsed() { return range === null || call(collapsedOf, range); }
  get rangeCount() { return range ? 1 : 0; }
  get type() { return range === null ? 'None' : call(collapsedOf, range) ? 'Caret' : 'Range'; }
  get direction() { return range === null || call(collapsedOf, range) ? 'none' : direction; }
  getRangeAt(index) {
    needArguments(arguments.length, 1, 'getRangeAt');
    const at = offsetOf(index);
    if (range === null || at !== 0) throw domError('IndexSizeError', `Failed to execute 'getRangeAt' on 'Selection': ${at} is not a valid index.`);
    return range;
  }
  addRange(newRange) {
    needArguments(arguments.length, 1, 'addRange');
    if (!(newRange instanceof Range)) throw new TypeError("Failed to execute 'addRange' on 'Selection': parameter 1 is not of type 'Range'.");
    if (!inDocument(call(startContainer, newRange)) || range !== null) return;
    setRange(newRange, 'forward');
  }
  removeRange(oldRange) {
    needArguments(arguments.length, 1, 'removeRange');
    if (!(oldRange instanceof Range)) throw new TypeError("Failed to execute 'removeRange' on 'Selection': parameter 1 is not of type 'Range'.");
    if (oldRange !== range) throw domError('NotFoundError', "Failed to execute 'removeRange' on 'Selection': The given range isn't in document.");
    setRange(null);
  }
  removeAllRanges() { if (range !== null) setRange(null); }
  empty() { this.removeAllRanges(); }
  collapse(node, offset = 0) {
    needArguments(arguments.length, 1, 'collapse');
    const target = nodeOrThrow(node, 'collapse', 1, true);
    if (target === null) { this.removeAllRanges(); return; }
    const at = offsetOf(offset);
    checkPoint(target, at, 'collapse');
    if (!inDocument(target)) return;
    setRange(newRangeAt(target, at), 'forward');
  }
  setPosition(node, offset = 0) {
    needArguments(arguments.length, 1, 'setPosition');
    return this.collapse(node, offset);
  }
  collapseToStart() {
    if (range === null) throw domError('InvalidStateError', "Failed to execute 'collapseToStart' on 'Selection': there is no selection.");
    setRange(newRangeAt(call(startContainer, range), call(startOffset, range)), 'forward');
  }
  collapseToEnd() {
    if (range === null) throw domError('InvalidStateError', "Failed to execute 'collapseToEnd' on 'Selection': there is no selection.");
    setRange(newRangeAt(call(endContainer, range), call(endOffset, range)), 'forward');
  }
  extend(node, offset = 0) {
    needArguments(arguments.length, 1, 'extend');
    const target = nodeOrThrow(node, 'extend', 1, false);
    const at = offsetOf(offset);
    if (range === null) throw domError('InvalidStateError', "Failed to execute 'extend' on 'Selection': This Selection object doesn't have any Ranges.");
    checkPoint(target, at, 'extend');
    if (!inDocument(target)) return;
    const [anchorNode, anchorOffset] = anchorOf();
    selectBetween(anchorNode, anchorOffset, target, at);
  }
  setBaseAndExtent(anchorNode, anchorOffset, focusNode, focusOffset) {
    needArguments(arguments.length, 4, 'setBaseAndExtent');
    const anchor = nodeOrThrow(anchorNode, 'setBaseAndExtent', 1, false);
    const focus = nodeOrThrow(focusNode, 'setBaseAndExtent', 3, false);
    const anchorAt = offsetOf(anchorOffset), focusAt = offsetOf(focusOffset);
    checkPoint(anchor, anchorAt, 'setBaseAndExtent');
    checkPoint(focus, focusAt, 'setBaseAndExtent');
    if (!inDocument(anchor) || !inDocument(focus)) return;
    selectBetween(anchor, anchorAt, focus, focusAt);
  }
  selectAllChildren(node) {
    needArguments(arguments.length, 1, 'selectAllChildren');
    const target = nodeOrThrow(node, 'selectAllChildren', 1, false);
    if (target.nodeType === Node.DOCUMENT_TYPE_NODE) throw domError('InvalidNodeTypeError', "Failed to execute 'selectAllChildren' on 'Selection': The node provided is of type 'DocumentType'.");
    if (!inDocument(target)) return;
    const made = call(createRange, document);
    call(rangeMethods.selectNodeContents, made, target);
    setRange(made, 'forward');
  }
  deleteFromDocument() {
    if (range === null) return;
    call(rangeMethods.deleteContents, range);
    selectionChanged();
  }
  containsNode(node, allowPartialContainment = false) {
    needArguments(arguments.length, 1, 'containsNode');
    const target = nodeOrThrow(node, 'containsNode', 1, false);
    if (range === null || !inDocument(target)) return false;
    if (allowPartialContainment) return call(rangeMethods.intersectsNode, range, target);
    const parent = target.parentNode;
    if (parent === null) return call(rangeMethods.isPointInRange, range, target, 0) && call(rangeMethods.isPointInRange, range, target, nodeLength(target));
    const index = Array.prototype.indexOf.call(parent.childNodes, target);
    return call(rangeMethods.isPointInRange, range, parent, index) && call(rangeMethods.isPointInRange, range, parent, index + 1);
  }
  modify() {}
  toString() { return range === null ? '' : call(rangeMethods.toString, range); }
}
const selection = new Selection(selectionKey);
Object.defineProperty(Selection.prototype, Symbol.toStringTag, {value: 'Selection', configurable: true});
for (const key of Object.getOwnPropertyNames(Selection.prototype)) {
  if (key === 'constructor') continue;
  const descriptor = Object.getOwnPropertyDescriptor(Selection.prototype, key);
  descriptor.enumerable = true;
  Object.defineProperty(Selection.prototype, key, descriptor);
}
// The frame's document has the window's selection; documents that are no frame's have none.
let handler = null;
Object.defineProperty(global, 'Selection', {value: Selection, writable: true, configurable: true, enumerable: false});
Object.defineProperty(global, 'getSelection', {value: function getSelection() { return selection; }, writable: true, configurable: true, enumerable: true});
Object.defineProperty(Document.prototype, 'getSelection', {
  value: function getSelection() { return this === document ? selection : null; },
  writable: true, enumerable: true, configurable: true,
});
// The DOM's dispatch calls a target's on<type> property after its listeners.
Object.defineProperty(Document.prototype, 'onselectionchange', {
  get() { return this === document ? handler : null; },
  set(value) {
    if (this === document) handler = typeof value === 'function' || (typeof value === 'object' && value !== null) ? value : null;
  },
  enumerable: true, configurable: true,
});
})
)JS";

}  // namespace

// The script reads Range.prototype and Document.prototype as it starts, so both must be on the
// global by then or the run throws. Its state belongs to one run: a second run in the same context
// would put a new, empty selection behind getSelection(), while objects handed out earlier would
// keep the old state. getRangeAt() returns the stored range itself and not a copy, so a page that
// moves that range moves the selection with it.
void InstallSelection(v8::Local<v8::Context> context) {
  // The local handles made during the install are released when this scope ends; `context` belongs
  // to the caller's scope and is not affected.
  v8::HandleScope handle_scope(context->GetIsolate());
  // Some orders inside the script matter. selectBetween() must pass the earlier point as the
  // start, because setting a range's end before its start moves the start there too. The timer
  // clears changePending before it dispatches, so a change made by a selectionchange listener
  // schedules another event instead of being lost. Class members are not enumerable by default, so
  // a loop redefines them as enumerable; the toStringTag is a symbol, which getOwnPropertyNames()
  // does not list, and stays as it was defined.
  RunInstallerScript(context, kSelectionScript, {}, "selection");
}

}  // namespace content
