/*
 * Gives a script context its ranges by running one embedded script over the tree's native
 * functions and the DOM script's hooks. A range is a state record of two boundary points, each a
 * node id and an offset, held in a WeakMap under the object the page sees; the methods read and
 * write that record and change the tree through DOM members captured at install. Live ranges are
 * also listed by weak reference, and tree changes reach them through the chained mutationRecord
 * hook and the split and merge steps, which move their points in place. A StaticRange shares the
 * record and getters but stays out of that list.
 */
#include "engine/renderer/range.h"

#include "engine/renderer/dom_tree_natives.h"
#include "engine/renderer/mutation_observer.h"
#include "engine/renderer/script_natives.h"
#include "engine/renderer/web_interfaces.h"

namespace content {

namespace {

// The ranges' script: a function (tree natives, DOM hooks). Its natives are the DOM's tree
// functions (dom_tree_natives.h) and wantRecords(), which asks the tree to tell its changes. It
// chains the DOM hooks' mutationRecord, and gives the DOM script the steps of a text split or
// merge (setRangeSteps).
constexpr char kRangeScript[] = R"JS(
(function (tree, dom) {
'use strict';
const global = globalThis;
const DOMExceptionClass = global.DOMException;
const NodeClass = global.Node;
const DocumentClass = global.Document;
// The DOM's own members, as they were before any page script ran.
const appendChild = NodeClass.prototype.appendChild;
const insertBefore = NodeClass.prototype.insertBefore;
const removeChild = NodeClass.prototype.removeChild;
const cloneNode = NodeClass.prototype.cloneNode;
const replaceData = global.CharacterData.prototype.replaceData;
const splitText = global.Text.prototype.splitText;
const createDocumentFragment = DocumentClass.prototype.createDocumentFragment;
const DOCUMENT_ID = 1;
const TEXT = 3, CDATA = 4, PI = 7, COMMENT = 8, DOCUMENT = 9, DOCTYPE = 10, FRAGMENT = 11;
const isCharacterData = (type) => type === TEXT || type === CDATA || type === PI || type === COMMENT;
const isText = (type) => type === TEXT || type === CDATA;
const domError = (name, message) => new DOMExceptionClass(message, name);

// Nodes by id, as the tree names them.
function nodeLength(id) {
  const type = tree.type(id);
  if (type === DOCTYPE) return 0;
  if (isCharacterData(type)) return tree.data(id).length;
  return tree.childCount(id);
}
function indexOf(id) { const parent = tree.parent(id); return parent ? tree.children(parent).indexOf(id) : 0; }
// Whether `a` comes before `b` in tree order (both of one tree, and not the same node).
const precedes = dom.precedes;
// -1, 0 or 1: where boundary point (a, offsetA) is against (b, offsetB), of one root.
function position(a, offsetA, b, offsetB) {
  if (a === b) return offsetA === offsetB ? 0 : offsetA < offsetB ? -1 : 1;
  if (precedes(b, a)) return -position(b, offsetB, a, offsetA);
  if (tree.contains(a, b)) {
    let child = b;
    while (tree.parent(child) !== a) child = tree.parent(child);
    if (indexOf(child) < offsetA) return 1;
  }
  return -1;
}
function nodeId(value, method, on, index) {
  if (!(value instanceof NodeClass)) throw new TypeError(`Failed to execute '${method}' on '${on}': parameter ${index} is not of type 'Node'.`);
  const id = dom.nodeIdOf(value);
  if (id <= 0) throw domError('InvalidNodeTypeError', `Failed to execute '${method}' on '${on}': The node provided is an attribute node.`);
  return id;
}
function needArguments(count, required, method, on) {
  if (count < required) throw new TypeError(`Failed to execute '${method}' on '${on}': ${required} argument${required > 1 ? 's' : ''} required, but only ${count} present.`);
}

// AbstractRange and StaticRange.
const rangeState = new WeakMap();
function stateOf(object) {
  const state = rangeState.get(object);
  if (!state) throw new TypeError('Illegal invocation');
  return state;
}
class AbstractRange {
  constructor() { throw new TypeError('Illegal constructor'); }
  get startContainer() { return dom.wrap(stateOf(this).startNode); }
  get startOffset() { return stateOf(this).startOffset; }
  get endContainer() { return dom.wrap(stateOf(this).endNode); }
  get endOffset() { return stateOf(this).endOffset; }
  get collapsed() { const s = stateOf(this); return s.startNode === s.endNode && s.startOffset === s.endOffset; }
}
class StaticRange extends AbstractRange {
  constructor(init) {
    needArguments(arguments.length, 1, 'StaticRange', 'StaticRange');
    if (init === null || typeof init !== 'object') throw new TypeError("Failed to construct 'StaticRange': The provided value is not of type 'StaticRangeInit'.");
    const points = {};
    for (const key of ['endContainer', 'endOffset', 'startContainer', 'startOffset']) {
      if (init[key] === undefined) throw new TypeError(`Failed to construct 'StaticRange': required member ${key} is undefined.`);
      points[key] = init[key];
    }
    const start = nodeId(points.startContainer, 'constructor', 'StaticRange', 1);
    const end = nodeId(points.endContainer, 'constructor', 'StaticRange', 1);
    if (tree.type(start) === DOCTYPE || tree.type(end) === DOCTYPE) throw domError('InvalidNodeTypeError', "Failed to construct 'StaticRange': A doctype may not be a boundary.");
    return Reflect.construct(StaticRangeObject, [start, Number(points.startOffset) >>> 0, end, Number(points.endOffset) >>> 0], new.target);
  }
}
// Made without AbstractRange's constructor, which scripts may not call.
function StaticRangeObject(startNode, startOffset, endNode, endOffset) {
  rangeState.set(this, {startNode, startOffset, endNode, endOffset});
}
StaticRangeObject.prototype = StaticRange.prototype;

// Live ranges: every Range of this world follows the tree's changes.
const liveRanges = new Set();
let makingRange = null;
function makeRange(documentId) {
  makingRange = {startNode: documentId, startOffset: 0, endNode: documentId, endOffset: 0};
  return new Range();
}
function live(state) {
  liveRanges.add(new WeakRef(state.owner));
  tree.wantRecords();
}
function eachLiveRange(update) {
  for (const reference of liveRanges) {
    const range = reference.deref();
    if (!range) { liveRanges.delete(reference); continue; }
    update(rangeState.get(range));
  }
}

function checkPoint(id, offset, method) {
  if (tree.type(id) === DOCTYPE) throw domError('InvalidNodeTypeError', `Failed to execute '${method}' on 'Range': The node provided is of type 'DocumentType'.`);
  if (offset > nodeLength(id)) throw domError('IndexSizeError', `Failed to execute '${method}' on 'Range': The offset ${offset} is larger than the node's length (${nodeLength(id)}).`);
}
function setStart(state, id, offset, method) {
  checkPoint(id, offset, method);
  if (tree.root(state.startNode) !== tree.root(id) || position(id, offset, state.endNode, state.endOffset) > 0) {
    state.endNode = id; state.endOffset = offset;
  }
  state.startNode = id; state.startOffset = offset;
}
function setEnd(state, id, offset, method) {
  checkPoint(id, offset, method);
  if (tree.root(state.startNode) !== tree.root(id) || position(id, offset, state.startNode, state.startOffset) < 0) {
    state.startNode = id; state.startOffset = offset;
  }
  state.endNode = id; state.endOffset = offset;
}
function parentOrThrow(id, method) {
  const parent = tree.parent(id);
  if (!parent) throw domError('InvalidNodeTypeError', `Failed to execute '${method}' on 'Range': the given Node has no parent.`);
  return parent;
}
function collapse(state, id, offset) { state.startNode = state.endNode = id; state.startOffset = state.endOffset = offset; }
function commonAncestor(state) {
  let ancestor = state.startNode;
  while (!tree.contains(ancestor, state.endNode)) ancestor = tree.parent(ancestor);
  return ancestor;
}
function isContained(state, id) {
  return tree.root(id) === tree.root(state.startNode) && position(id, 0, state.startNode, state.startOffset) > 0 &&
      position(id, nodeLength(id), state.endNode, state.endOffset) < 0;
}
function isPartiallyContained(state, id) { return tree.contains(id, state.startNode) !== tree.contains(id, state.endNode); }
function substring(id, offset, count) { return tree.data(id).substr(offset, count); }
function cloneOne(id) { return cloneNode.call(dom.wrap(id), false); }
function setDataOf(node, data) { replaceData.call(node, 0, node.length, data); }
function fragmentFor(state) { return createDocumentFragment.call(dom.wrap(tree.doc(state.startNode))); }

// The DOM's "extract" (and, with `cloning`, "clone the contents") of a range.
function contentsOf(state, cloning) {
  const fragment = fragmentFor(state);
  if (state.startNode === state.endNode && state.startOffset === state.endOffset) return fragment;
  const {startNode, startOffset, endNode, endOffset} = state;
  if (startNode === endNode && isCharacterData(tree.type(startNode))) {
    const clone = cloneOne(startNode);
    setDataOf(clone, substring(startNode, startOffset, endOffset - startOffset));
    appendChild.call(fragment, clone);
    if (!cloning) replaceData.call(dom.wrap(startNode), startOffset, endOffset - startOffset, '');
    return fragment;
  }
  const ancestor = commonAncestor(state);
  const children = tree.children(ancestor).slice();
  const firstPartial = tree.contains(startNode, endNode) ? 0 : children.find((id) => isPartiallyContained(state, id)) || 0;
  const lastPartial = tree.contains(endNode, startNode) ? 0 : children.slice().reverse().find((id) => isPartiallyContained(state, id)) || 0;
  const contained = children.filter((id) => isContained(state, id));
  if (contained.some((id) => tree.type(id) === DOCTYPE)) throw domError('HierarchyRequestError', 'A doctype may not be taken out of a range.');
  let newNode = startNode, newOffset = startOffset;
  if (!cloning && !tree.contains(startNode, endNode)) {
    let reference = startNode;
    while (!tree.contains(tree.parent(reference), endNode)) reference = tree.parent(reference);
    newNode = tree.parent(reference);
    newOffset = indexOf(reference) + 1;
  }
  if (firstPartial && isCharacterData(tree.type(firstPartial))) {
    const clone = cloneOne(startNode);
    setDataOf(clone, substring(startNode, startOffset, nodeLength(startNode) - startOffset));
    appendChild.call(fragment, clone);
    if (!cloning) replaceData.call(dom.wrap(startNode), startOffset, nodeLength(startNode) - startOffset, '');
  } else if (firstPartial) {
    const clone = cloneOne(firstPartial);
    appendChild.call(fragment, clone);
    appendChild.call(clone, contentsOf({startNode, startOffset, endNode: firstPartial, endOffset: nodeLength(firstPartial)}, cloning));
  }
  for (const id of contained) appendChild.call(fragment, cloning ? cloneNode.call(dom.wrap(id), true) : dom.wrap(id));
  if (lastPartial && isCharacterData(tree.type(lastPartial))) {
    const clone = cloneOne(endNode);
    setDataOf(clone, substring(endNode, 0, endOffset));
    appendChild.call(fragment, clone);
    if (!cloning) replaceData.call(dom.wrap(endNode), 0, endOffset, '');
  } else if (lastPartial) {
    const clone = cloneOne(lastPartial);
    appendChild.call(fragment, clone);
    appendChild.call(clone, contentsOf({startNode: lastPartial, startOffset: 0, endNode, endOffset}, cloning));
  }
  if (!cloning) collapse(state, newNode, newOffset);
  return fragment;
}
function deleteContents(state) {
  if (state.startNode === state.endNode && state.startOffset === state.endOffset) return;
  const {startNode, startOffset, endNode, endOffset} = state;
  if (startNode === endNode && isCharacterData(tree.type(startNode))) {
    replaceData.call(dom.wrap(startNode), startOffset, endOffset - startOffset, '');
    return;
  }
  const toRemove = [];
  const visit = (id) => {
    for (const child of tree.children(id)) {
      if (isContained(state, child)) toRemove.push(child);
      else visit(child);
    }
  };
  visit(commonAncestor(state));
  let newNode = startNode, newOffset = startOffset;
  if (!tree.contains(startNode, endNode)) {
    let reference = startNode;
    while (!tree.contains(tree.parent(reference), endNode)) reference = tree.parent(reference);
    newNode = tree.parent(reference);
    newOffset = indexOf(reference) + 1;
  }
  if (isCharacterData(tree.type(startNode))) replaceData.call(dom.wrap(startNode), startOffset, nodeLength(startNode) - startOffset, '');
  for (const id of toRemove) { const parent = tree.parent(id); if (parent) removeChild.call(dom.wrap(parent), dom.wrap(id)); }
  if (isCharacterData(tree.type(endNode))) replaceData.call(dom.wrap(endNode), 0, endOffset, '');
  collapse(state, newNode, newOffset);
}
function insertNode(state, node) {
  const id = dom.nodeIdOf(node);
  const startType = tree.type(state.startNode);
  if (startType === PI || startType === COMMENT || (isText(startType) && !tree.parent(state.startNode)) || state.startNode === id)
    throw domError('HierarchyRequestError', "Failed to execute 'insertNode' on 'Range': The node may not be inserted there.");
  let reference = isText(startType) ? state.startNode : (tree.children(state.startNode)[state.startOffset] || 0);
  const parent = reference ? tree.parent(reference) : state.startNode;
  const code = tree.checkInsert(parent, id, reference, false);
  if (code === 2) throw domError('NotFoundError', "Failed to execute 'insertNode' on 'Range': The reference node is not a child of the parent.");
  if (code) throw domError('HierarchyRequestError', "Failed to execute 'insertNode' on 'Range': The node may not be inserted there.");
  if (isText(startType)) reference = dom.nodeIdOf(splitText.call(dom.wrap(state.startNode), state.startOffset));
  if (id === reference) reference = tree.sibling(id, 1);
  const oldParent = tree.parent(id);
  if (oldParent) removeChild.call(dom.wrap(oldParent), node);
  let newOffset = reference ? indexOf(reference) : nodeLength(parent);
  newOffset += tree.type(id) === FRAGMENT ? tree.childCount(id) : 1;
  insertBefore.call(dom.wrap(parent), node, dom.wrap(reference));
  if (state.startNode === state.endNode && state.startOffset === state.endOffset) { state.endNode = parent; state.endOffset = newOffset; }
}

class Range extends AbstractRange {
  constructor() {
    const points = makingRange || {startNode: DOCUMENT_ID, startOffset: 0, endNode: DOCUMENT_ID, endOffset: 0};
    makingRange = null;
    return Reflect.construct(RangeObject, [points], new.target);
  }
  get commonAncestorContainer() { return dom.wrap(commonAncestor(stateOf(this))); }
  setStart(node, offset) { needArguments(arguments.length, 2, 'setStart', 'Range'); setStart(stateOf(this), nodeId(node, 'setStart', 'Range', 1), Number(offset) >>> 0, 'setStart'); }
  setEnd(node, offset) { needArguments(arguments.length, 2, 'setEnd', 'Range'); setEnd(stateOf(this), nodeId(node, 'setEnd', 'Range', 1), Number(offset) >>> 0, 'setEnd'); }
  setStartBefore(node) { const id = nodeId(node, 'setStartBefore', 'Range', 1); setStart(stateOf(this), parentOrThrow(id, 'setStartBefore'), indexOf(id), 'setStartBefore'); }
  setStartAfter(node) { const id = nodeId(node, 'setStartAfter', 'Range', 1); setStart(stateOf(this), parentOrThrow(id, 'setStartAfter'), indexOf(id) + 1, 'setStartAfter'); }
  setEndBefore(node) { const id = nodeId(node, 'setEndBefore', 'Range', 1); setEnd(stateOf(this), parentOrThrow(id, 'setEndBefore'), indexOf(id), 'setEndBefore'); }
  setEndAfter(node) { const id = nodeId(node, 'setEndAfter', 'Range', 1); setEnd(stateOf(this), parentOrThrow(id, 'setEndAfter'), indexOf(id) + 1, 'setEndAfter'); }
  collapse(toStart = false) {
    const state = stateOf(this);
    if (toStart) collapse(state, state.startNode, state.startOffset);
    else collapse(state, state.endNode, state.endOffset);
  }
  selectNode(node) {
    const id = nodeId(node, 'selectNode', 'Range', 1);
    const parent = parentOrThrow(id, 'selectNode');
    const state = stateOf(this);
    const index = indexOf(id);
    state.startNode = state.endNode = parent; state.startOffset = index; state.endOffset = index + 1;
  }
  selectNodeContents(node) {
    const id = nodeId(node, 'selectNodeContents', 'Range', 1);
    if (tree.type(id) === DOCTYPE) throw domError('InvalidNodeTypeError', "Failed to execute 'selectNodeContents' on 'Range': The node provided is of type 'DocumentType'.");
    const state = stateOf(this);
    state.startNode = state.endNode = id; state.startOffset = 0; state.endOffset = nodeLength(id);
  }
  compareBoundaryPoints(how, sourceRange) {
    needArguments(arguments.length, 2, 'compareBoundaryPoints', 'Range');
    const code = Number(how) & 0xFFFF;
    if (!(sourceRange instanceof Range)) throw new TypeError("Failed to execute 'compareBoundaryPoints' on 'Range': parameter 2 is not of type 'Range'.");
    if (code > 3) throw domError('NotSupportedError', "Failed to execute 'compareBoundaryPoints' on 'Range': The comparison method provided must be one of 'START_TO_START', 'START_TO_END', 'END_TO_END', or 'END_TO_START'.");
    const state = stateOf(this), source = stateOf(sourceRange);
    if (tree.root(state.startNode) !== tree.root(source.startNode)) throw domError('WrongDocumentError', "Failed to execute 'compareBoundaryPoints' on 'Range': The source range is in a different document than this range.");
    const [thisNode, thisOffset] = code === 0 || code === 3 ? [state.startNode, state.startOffset] : [state.endNode, state.endOffset];
    const [otherNode, otherOffset] = code === 0 || code === 1 ? [source.startNode, source.startOffset] : [source.endNode, source.endOffset];
    return position(thisNode, thisOffset, otherNode, otherOffset);
  }
  deleteContents() { deleteContents(stateOf(this)); }
  extractContents() { return contentsOf(stateOf(this), false); }
  cloneContents() { return contentsOf(stateOf(this), true); }
  insertNode(node) { nodeId(node, 'insertNode', 'Range', 1); insertNode(stateOf(this), node); }
  surroundContents(newParent) {
    const id = nodeId(newParent, 'surroundContents', 'Range', 1);
    const state = stateOf(this);
    const check = (node) => { if (!isText(tree.type(node)) && isPartiallyContained(state, node)) throw domError('InvalidStateError', "Failed to execute 'surroundContents' on 'Range': The Range has partially selected a non-Text node."); };
    for (let at = state.startNode; at; at = tree.parent(at)) check(at);
    for (let at = state.endNode; at; at = tree.parent(at)) check(at);
    const type = tree.type(id);
    if (type === DOCUMENT || type === DOCTYPE || type === FRAGMENT) throw domError('InvalidNodeTypeError', "Failed to execute 'surroundContents' on 'Range': The node provided may not surround a range.");
    const fragment = contentsOf(state, false);
    while (tree.childCount(id)) removeChild.call(newParent, dom.wrap(tree.children(id)[0]));
    insertNode(state, newParent);
    appendChild.call(newParent, fragment);
    this.selectNode(newParent);
  }
  cloneRange() {
    const state = stateOf(this);
    const copy = makeRange(state.startNode);
    Object.assign(stateOf(copy), {startNode: state.startNode, startOffset: state.startOffset, endNode: state.endNode, endOffset: state.endOffset});
    return copy;
  }
  detach() {}
  isPointInRange(node, offset) {
    needArguments(arguments.length, 2, 'isPointInRange', 'Range');
    const id = nodeId(node, 'isPointInRange', 'Range', 1);
    const state = stateOf(this);
    if (tree.root(id) !== tree.root(state.startNode)) return false;
    const at = Number(offset) >>> 0;
    checkPoint(id, at, 'isPointInRange');
    return position(id, at, state.startNode, state.startOffset) >= 0 && position(id, at, state.endNode, state.endOffset) <= 0;
  }
  comparePoint(node, offset) {
    needArguments(arguments.length, 2, 'comparePoint', 'Range');
    const id = nodeId(node, 'comparePoint', 'Range', 1);
    const state = stateOf(this);
    if (tree.root(id) !== tree.root(state.startNode)) throw domError('WrongDocumentError', "Failed to execute 'comparePoint' on 'Range': The node provided and the Range are not in the same tree.");
    const at = Number(offset) >>> 0;
    checkPoint(id, at, 'comparePoint');
    if (position(id, at, state.startNode, state.startOffset) < 0) return -1;
    if (position(id, at, state.endNode, state.endOffset) > 0) return 1;
    return 0;
  }
  intersectsNode(node) {
    needArguments(arguments.length, 1, 'intersectsNode', 'Range');
    const id = nodeId(node, 'intersectsNode', 'Range', 1);
    const state = stateOf(this);
    if (tree.root(id) !== tree.root(state.startNode)) return false;
    const parent = tree.parent(id);
    if (!parent) return true;
    const offset = indexOf(id);
    return position(parent, offset, state.endNode, state.endOffset) < 0 && position(parent, offset + 1, state.startNode, state.startOffset) > 0;
  }
  toString() {
    const state = stateOf(this);
    const {startNode, startOffset, endNode, endOffset} = state;
    if (startNode === endNode && isText(tree.type(startNode))) return substring(startNode, startOffset, endOffset - startOffset);
    let text = isText(tree.type(startNode)) ? tree.data(startNode).slice(startOffset) : '';
    const visit = (id) => {
      for (const child of tree.children(id)) {
        if (isText(tree.type(child)) && isContained(state, child)) text += tree.data(child);
        visit(child);
      }
    };
    visit(commonAncestor(state));
    if (isText(tree.type(endNode))) text += tree.data(endNode).slice(0, endOffset);
    return text;
  }
}
function RangeObject(points) {
  const state = Object.assign({owner: this}, points);
  rangeState.set(this, state);
  live(state);
}
RangeObject.prototype = Range.prototype;
const RANGE_CONSTANTS = {START_TO_START: 0, START_TO_END: 1, END_TO_END: 2, END_TO_START: 3};
for (const [name, value] of Object.entries(RANGE_CONSTANTS)) {
  Object.defineProperty(Range, name, {value, enumerable: true});
  Object.defineProperty(Range.prototype, name, {value, enumerable: true});
}
Object.defineProperty(DocumentClass.prototype, 'createRange', {
  value: function createRange() { return makeRange(dom.nodeIdOf(this) || DOCUMENT_ID); },
  writable: true, enumerable: true, configurable: true,
});

// The live ranges follow every change of the tree.
function pointAfterRemoval(node, offset, parent, index, removed) {
  if (tree.contains(removed, node)) return [parent, index];
  if (node === parent && offset > index) return [node, offset - 1];
  return [node, offset];
}
function followChildList(parent, added, removed, next) {
  const index = (next ? indexOf(next) : tree.childCount(parent)) - added.length;
  eachLiveRange((state) => {
    for (const node of removed) {
      [state.startNode, state.startOffset] = pointAfterRemoval(state.startNode, state.startOffset, parent, index, node);
      [state.endNode, state.endOffset] = pointAfterRemoval(state.endNode, state.endOffset, parent, index, node);
    }
    if (added.length) {
      if (state.startNode === parent && state.startOffset > index) state.startOffset += added.length;
      if (state.endNode === parent && state.endOffset > index) state.endOffset += added.length;
    }
  });
}
function followData(node, offset, count, length) {
  const point = (at) => (at > offset + count ? at + length - count : at > offset ? offset : at);
  eachLiveRange((state) => {
    if (state.startNode === node) state.startOffset = point(state.startOffset);
    if (state.endNode === node) state.endOffset = point(state.endOffset);
  });
}
const observersRecord = dom.mutationRecord;
dom.mutationRecord = function (type, target, added, removed, previous, next, name, namespace, oldValue, dataOffset, dataCount) {
  if (liveRanges.size) {
    if (type === 0) followChildList(target, added, removed, next);
    else if (type === 2 && dataOffset >= 0) followData(target, dataOffset, dataCount, tree.data(target).length - oldValue.length + dataCount);
  }
  if (observersRecord) observersRecord.apply(this, arguments);
};
// Text split in two, and text runs merged into their first: the boundary points in the moved
// text move with it.
dom.setRangeSteps({
  split(node, offset, newNode, parent) {
    const index = indexOf(node);
    eachLiveRange((state) => {
      if (state.startNode === node && state.startOffset > offset) { state.startNode = newNode; state.startOffset -= offset; }
      if (state.endNode === node && state.endOffset > offset) { state.endNode = newNode; state.endOffset -= offset; }
      if (parent && state.startNode === parent && state.startOffset === index + 1) state.startOffset++;
      if (parent && state.endNode === parent && state.endOffset === index + 1) state.endOffset++;
    });
  },
  merge(node, following, length) {
    for (const current of following) {
      const index = indexOf(current);
      const parent = tree.parent(current);
      const base = length;
      eachLiveRange((state) => {
        if (state.startNode === current) { state.startNode = node; state.startOffset += base; }
        if (state.endNode === current) { state.endNode = node; state.endOffset += base; }
        if (state.startNode === parent && state.startOffset === index) { state.startNode = node; state.startOffset = base; }
        if (state.endNode === parent && state.endOffset === index) { state.endNode = node; state.endOffset = base; }
      });
      length += tree.data(current).length;
    }
  },
});

for (const [name, value] of [['AbstractRange', AbstractRange], ['StaticRange', StaticRange], ['Range', Range]]) {
  Object.defineProperty(value.prototype, Symbol.toStringTag, {value: name, configurable: true});
  Object.defineProperty(global, name, {value, writable: true, configurable: true, enumerable: false});
}
})
)JS";

}  // namespace

// The moment of the call matters twice. The script takes the DOM members it uses (appendChild,
// replaceData, splitText and others) from the prototypes as it runs, so it has to run before page
// script can replace them. It also keeps the mutationRecord hook it finds and puts its own in
// place, which moves the live ranges first and then passes the same arguments to the earlier hook.
// An observer hook stored over it later without chaining would leave ranges still while the tree
// changes.
void InstallRanges(v8::Local<v8::Context> context,
                   RenderFrame::NativeLink* link,
                   v8::Local<v8::Object> dom_hooks) {
  // In the script, position() orders two points and needs both under one root, so callers compare
  // tree.root() first. With b inside a, the child of a that holds b decides: at index 1, point (a,
  // 2) is after b's point and (a, 1) before it. The opposite nesting is swapped and negated.
  // Extracting and deleting pick their nodes and the final collapsed point before the first edit,
  // because each edit moves the live record they started from. Offsets pass through >>> 0, so -1
  // becomes 4294967295 and fails the length check with IndexSizeError.
  v8::Isolate* isolate = context->GetIsolate();
  // These functions name nodes by id, with 0 for no node, so the script compares nodes as numbers
  // and calls dom.wrap only where a DOM member or the page needs an object. A range record
  // therefore holds ids, not wrappers. The script's split step moves a point at offset 7 of a text
  // split at 4 to offset 3 of the new node, and leaves one at 4. It must run before the old text's
  // shortening is reported, which would pull 7 back to 4. The merge step reads each following
  // node's index and data, so those nodes must still be in place.
  v8::Local<v8::Object> natives = MakeDomTreeNatives(isolate, link);
  // wantRecords is added to the same object because the script calls it as tree.wantRecords(),
  // once for each Range it constructs, right after listing the range; a context that makes no
  // Range does not ask for records this way. The External hands `link` to the callback as a raw
  // pointer, so the link has to outlive calls from this context. The list holds WeakRefs, so a
  // range the page has dropped can be collected; its entry goes at the next walk over the live
  // ranges, and until then the hook still sees a list that is not empty.
  SetNativeFunctions(context, natives, {{"wantRecords", &WantMutationRecords}},
                     v8::External::New(isolate, link));
  // The array follows the script's parameters (tree, dom); swapped, every tree call would land on
  // the hooks. Once run, the script follows changes by arithmetic. Replacing 2 characters at
  // offset 1 of "abcdef" with "XYZ" gives an inserted length of 7 - 6 + 2 = 3: a point at 5 moves
  // to 6, points at 2 and 3 fall back to 1, and one at 1 stays. For children, two nodes added at
  // indexes 3 and 4 raise a parent offset of 4 to 6 but leave 3, so a point right at the insertion
  // stays before the new nodes.
  RunInstallerScript(context, kRangeScript, {natives, dom_hooks}, "range");
}

}  // namespace content
