#include "engine/renderer/dom_script.h"

namespace renderer {

const char kDomScript[] = R"JS(
(function (native, tree, documentUrl, worldId) {
'use strict';
const global = globalThis;
// The main world follows the document for the engine (frames, scripts, title, unload handlers);
// every world wraps the same nodes, kept by the frame and named by their ids.
const isMainWorld = worldId === 0;
const DOCUMENT_ID = 1;
const LEVELS = {debug: 0, log: 1, info: 1, warn: 2, error: 3};

function stringify(value) {
  if (typeof value === 'string') return value;
  if (value instanceof Error) return String(value.stack || value);
  try {
    if (typeof value === 'object' && value !== null) return JSON.stringify(value);
  } catch (e) {}
  return String(value);
}

// Events.
class Event {
  constructor(type, init = {}) {
    this.type = String(type);
    this.bubbles = !!init.bubbles;
    this.cancelable = !!init.cancelable;
    this.defaultPrevented = false;
    this.target = null;
    this.currentTarget = null;
    this.timeStamp = Date.now();
    this._stop = false;
    this._stopNow = false;
  }
  preventDefault() { if (this.cancelable) this.defaultPrevented = true; }
  stopPropagation() { this._stop = true; }
  stopImmediatePropagation() { this._stop = true; this._stopNow = true; }
}
class CustomEvent extends Event {
  constructor(type, init = {}) { super(type, init); this.detail = init.detail === undefined ? null : init.detail; }
}
class MessageEvent extends Event {
  constructor(type, init = {}) { super(type, init); this.data = init.data; this.origin = init.origin || ''; this.source = init.source || null; this.ports = init.ports || []; }
}
class MouseEvent extends Event {
  constructor(type, init = {}) {
    super(type, init);
    this.button = init.button || 0; this.buttons = init.buttons || 0; this.detail = init.detail || 0;
    this.clientX = init.clientX || 0; this.clientY = init.clientY || 0;
    this.ctrlKey = !!init.ctrlKey; this.shiftKey = !!init.shiftKey; this.altKey = !!init.altKey; this.metaKey = !!init.metaKey;
  }
}
class KeyboardEvent extends Event {
  constructor(type, init = {}) {
    super(type, init);
    this.key = init.key || ''; this.code = init.code || ''; this.keyCode = init.keyCode || 0; this.which = this.keyCode;
    this.ctrlKey = !!init.ctrlKey; this.shiftKey = !!init.shiftKey; this.altKey = !!init.altKey; this.metaKey = !!init.metaKey; this.repeat = !!init.repeat;
  }
}
class WheelEvent extends Event {
  constructor(type, init = {}) {
    super(type, init);
    this.deltaX = init.deltaX || 0; this.deltaY = init.deltaY || 0; this.deltaZ = 0; this.deltaMode = 0;
    this.ctrlKey = !!init.ctrlKey; this.shiftKey = !!init.shiftKey; this.altKey = !!init.altKey; this.metaKey = !!init.metaKey;
  }
}
class ErrorEvent extends Event {
  constructor(type, init = {}) { super(type, init); this.message = init.message || ''; this.filename = init.filename || ''; this.lineno = init.lineno || 0; this.colno = init.colno || 0; this.error = init.error; }
}

function reportError(error, source, line) {
  const message = 'Uncaught ' + (error instanceof Error ? String(error) : stringify(error));
  const event = new ErrorEvent('error', {cancelable: true, message, filename: source || '', lineno: line || 0, error});
  dispatch(windowTarget, event);
  if (!event.defaultPrevented) native.log(3, message, line || 0, source || '');
}

function callListener(listener, target, event) {
  try {
    if (typeof listener === 'function') listener.call(target, event);
    else if (listener && typeof listener.handleEvent === 'function') listener.handleEvent(event);
  } catch (error) {
    reportError(error, documentUrl, 0);
  }
}

function makeEventTarget(object) { Object.defineProperty(object, '_listeners', {value: new Map()}); return object; }
class EventTarget {
  constructor() { makeEventTarget(this); }
  addEventListener(type, listener, options) {
    if (!listener) return;
    const once = typeof options === 'object' && options !== null && !!options.once;
    let list = this._listeners.get(type);
    if (!list) { list = []; this._listeners.set(type, list); }
    if (!list.some((entry) => entry.listener === listener)) list.push({listener, once});
    if (this === windowTarget && isMainWorld) updateUnloadHandlers();
  }
  removeEventListener(type, listener) {
    const list = this._listeners.get(type);
    if (!list) return;
    const index = list.findIndex((entry) => entry.listener === listener);
    if (index >= 0) list.splice(index, 1);
    if (this === windowTarget && isMainWorld) updateUnloadHandlers();
  }
  dispatchEvent(event) {
    dispatch(this, event);
    if (event.type === 'click' && this instanceof Element && !event.defaultPrevented) activateLink(this, event);
    return !event.defaultPrevented;
  }
}

function invokeListeners(target, event) {
  event.currentTarget = target;
  const handler = target['on' + event.type];
  const list = (target._listeners.get(event.type) || []).slice();
  for (const entry of list) {
    if (entry.once) target.removeEventListener(event.type, entry.listener);
    callListener(entry.listener, target, event);
    if (event._stopNow) return;
  }
  if (typeof handler === 'function') {
    let result;
    try { result = handler.call(target, event); } catch (error) { reportError(error, documentUrl, 0); }
    if (result === false) event.preventDefault();
  }
}

function dispatch(target, event) {
  event.target = target;
  const path = [];
  for (let node = target.parentNode; node; node = node.parentNode) path.push(node);
  if (target instanceof Node && target !== windowTarget) path.push(windowTarget);
  invokeListeners(target, event);
  if (event.bubbles) {
    for (const node of path) {
      if (event._stop) break;
      invokeListeners(node, event);
    }
  }
  event.currentTarget = null;
  return !event.defaultPrevented;
}

// Nodes.
const VOID = new Set(['area', 'base', 'br', 'col', 'embed', 'hr', 'img', 'input', 'link', 'meta', 'source', 'track', 'wbr']);
function escapeText(text) { return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;'); }
function escapeAttribute(text) { return text.replace(/&/g, '&amp;').replace(/"/g, '&quot;'); }

// This world's object for each node of the document, by id: made on first sight, kept while the
// document lives, so that a node is the same object each time a script of this world meets it.
const wrappers = new Map();
// Set while a wrapper is made for a node that exists: the constructors take it instead of making
// a node.
let wrappingId = 0;
function wrap(id) {
  if (!id) return null;
  const known = wrappers.get(id);
  if (known) return known;
  wrappingId = id;
  try {
    switch (tree.type(id)) {
      case 1: return new HTMLElement();
      case 3: return new Text();
      case 8: return new Comment();
      case 11: return new DocumentFragment();
      default: return null;
    }
  } finally {
    wrappingId = 0;
  }
}

class Node extends EventTarget {
  constructor(nodeType, initial) {
    super();
    if (!wrappingId && (nodeType === 1 || nodeType === 9)) throw new TypeError('Illegal constructor');
    const id = wrappingId || tree.create(nodeType, initial);
    wrappingId = 0;
    Object.defineProperty(this, '_id', {value: id});
    wrappers.set(id, this);
  }
  get nodeType() { return tree.type(this._id); }
  get ownerDocument() { return this._id === DOCUMENT_ID ? null : currentDocument; }
  get parentNode() { return wrap(tree.parent(this._id)); }
  get childNodes() { return tree.children(this._id).map(wrap); }
  get parentElement() { const p = this.parentNode; return p instanceof Element ? p : null; }
  get firstChild() { const c = tree.children(this._id); return wrap(c[0]); }
  get lastChild() { const c = tree.children(this._id); return wrap(c[c.length - 1]); }
  get nextSibling() { const p = tree.parent(this._id); if (!p) return null; const c = tree.children(p); return wrap(c[c.indexOf(this._id) + 1]); }
  get previousSibling() { const p = tree.parent(this._id); if (!p) return null; const c = tree.children(p); return wrap(c[c.indexOf(this._id) - 1]); }
  get textContent() {
    const type = this.nodeType;
    if (type === 3 || type === 8) return this.data;
    return tree.text(this._id);
  }
  set textContent(value) {
    const type = this.nodeType;
    if (type === 3 || type === 8) { this.data = String(value); return; }
    for (const child of this.childNodes) this.removeChild(child);
    if (value !== null && value !== undefined && String(value) !== '') this.appendChild(new Text(String(value)));
  }
  hasChildNodes() { return tree.children(this._id).length > 0; }
  contains(other) { return other instanceof Node && tree.contains(this._id, other._id); }
  appendChild(child) { return this.insertBefore(child, null); }
  insertBefore(child, reference) {
    if (!(child instanceof Node)) throw new TypeError("Failed to execute 'insertBefore': parameter 1 is not of type 'Node'.");
    if (reference !== null && reference !== undefined && !(reference instanceof Node)) throw new TypeError("Failed to execute 'insertBefore': parameter 2 is not of type 'Node'.");
    if (child.contains(this)) throw new DOMException('The new child element contains the parent.', 'HierarchyRequestError');
    const referenceId = reference ? reference._id : 0;
    if (reference && tree.parent(referenceId) !== this._id) throw new DOMException('The node before which the new node is to be inserted is not a child of this node.', 'NotFoundError');
    // What the document gains: a fragment gives its children.
    const inserted = child.nodeType === 11 ? tree.children(child._id) : [child._id];
    // Taken out first, as a removal: a frame it holds goes with it.
    if (child.nodeType !== 11 && child.parentNode) child.parentNode.removeChild(child);
    const result = tree.insert(this._id, child._id, referenceId);
    if (result === 1) throw new DOMException('The node cannot be inserted here.', 'HierarchyRequestError');
    if (result !== 0) throw new DOMException('The node before which the new node is to be inserted is not a child of this node.', 'NotFoundError');
    if (isMainWorld) for (const id of inserted) nodeInserted(wrap(id));
    return child;
  }
  removeChild(child) {
    if (!(child instanceof Node) || !tree.remove(this._id, child._id)) throw new DOMException('The node to be removed is not a child of this node.', 'NotFoundError');
    if (isMainWorld) nodeRemoved(child);
    return child;
  }
  replaceChild(child, old) { this.insertBefore(child, old); return this.removeChild(old); }
  remove() { const p = this.parentNode; if (p) p.removeChild(this); }
  append(...nodes) { for (const n of nodes) this.appendChild(typeof n === 'string' ? new Text(n) : n); }
  cloneNode(deep) { return wrap(tree.clone(this._id, !!deep)); }
}

class CharacterData extends Node {
  constructor(type, data) { super(type, String(data)); }
  get data() { return tree.data(this._id); }
  set data(value) { tree.setData(this._id, String(value)); }
  get nodeValue() { return this.data; }
  get length() { return this.data.length; }
}
class Text extends CharacterData { constructor(data = '') { super(3, data); } get nodeName() { return '#text'; } }
class Comment extends CharacterData { constructor(data = '') { super(8, data); } get nodeName() { return '#comment'; } }
class DocumentFragment extends Node { constructor() { super(11, ''); } get nodeName() { return '#document-fragment'; } }
// The legacy codes of the names that had one before names replaced them.
const DOM_EXCEPTION_CODES = {IndexSizeError: 1, HierarchyRequestError: 3, WrongDocumentError: 4, InvalidCharacterError: 5, NoModificationAllowedError: 7, NotFoundError: 8,
  NotSupportedError: 9, InUseAttributeError: 10, InvalidStateError: 11, SyntaxError: 12, InvalidModificationError: 13, NamespaceError: 14, InvalidAccessError: 15,
  TypeMismatchError: 17, SecurityError: 18, NetworkError: 19, AbortError: 20, URLMismatchError: 21, QuotaExceededError: 22, TimeoutError: 23, InvalidNodeTypeError: 24, DataCloneError: 25};
class DOMException extends Error {
  constructor(message = '', name = 'Error') { super(message); this.name = name; }
  get code() { return DOM_EXCEPTION_CODES[this.name] || 0; }
}

class Element extends Node {
  constructor() { super(1, ''); }
  get style() {
    if (!this._style) Object.defineProperty(this, '_style', {value: inlineStyle(this)});
    return this._style;
  }
  set style(text) { this.setAttribute('style', String(text)); }
  get localName() { return tree.name(this._id); }
  get tagName() { return this.localName.toUpperCase(); }
  get nodeName() { return this.tagName; }
  get id() { return this.getAttribute('id') || ''; }
  set id(value) { this.setAttribute('id', value); }
  get className() { return this.getAttribute('class') || ''; }
  set className(value) { this.setAttribute('class', value); }
  get classList() {
    const element = this;
    const list = () => element.className.split(/\s+/).filter(Boolean);
    return {
      contains: (name) => list().includes(name),
      add: (...names) => element.className = [...new Set([...list(), ...names])].join(' '),
      remove: (...names) => element.className = list().filter((n) => !names.includes(n)).join(' '),
      toggle: (name) => { const has = list().includes(name); if (has) this.classList.remove(name); else this.classList.add(name); return !has; },
      get length() { return list().length; },
    };
  }
  get attributes() { const list = tree.attrs(this._id); const out = []; for (let i = 0; i < list.length; i += 2) out.push({name: list[i], value: list[i + 1]}); return out; }
  getAttribute(name) { return tree.attr(this._id, String(name)); }
  setAttribute(name, value) { tree.setAttr(this._id, String(name), String(value)); if (isMainWorld) attributeChanged(this, String(name).toLowerCase()); }
  hasAttribute(name) { return tree.attr(this._id, String(name)) !== null; }
  removeAttribute(name) { tree.removeAttr(this._id, String(name)); }
  getAttributeNames() { return tree.attrs(this._id).filter((_, i) => i % 2 === 0); }
  get children() { return tree.children(this._id).filter((id) => tree.type(id) === 1).map(wrap); }
  get firstElementChild() { return this.children[0] || null; }
  get lastElementChild() { const c = this.children; return c[c.length - 1] || null; }
  get childElementCount() { return this.children.length; }
  get nextElementSibling() { for (let n = this.nextSibling; n; n = n.nextSibling) if (n.nodeType === 1) return n; return null; }
  get previousElementSibling() { for (let n = this.previousSibling; n; n = n.previousSibling) if (n.nodeType === 1) return n; return null; }
  get innerHTML() { return this.childNodes.map(serialize).join(''); }
  set innerHTML(html) {
    for (const child of this.childNodes) this.removeChild(child);
    for (const id of tree.parseFragment(String(html), this.localName)) this.appendChild(wrap(id));
  }
  get outerHTML() { return serialize(this); }
  get innerText() { return this.textContent; }
  set innerText(value) { this.textContent = value; }
  get value() { return this.getAttribute('value') || ''; }
  set value(v) { this.setAttribute('value', v); }
  get src() { const v = this.getAttribute('src'); return v === null ? '' : (native.resolve(currentDocument.baseURI, v) || v); }
  set src(v) { this.setAttribute('src', v); }
  get href() { const v = this.getAttribute('href'); return v === null ? '' : (native.resolve(currentDocument.baseURI, v) || v); }
  set href(v) { this.setAttribute('href', v); }
  get name() { return this.getAttribute('name') || ''; }
  set name(v) { this.setAttribute('name', v); }
  get hidden() { return this.hasAttribute('hidden'); }
  set hidden(v) { if (v) this.setAttribute('hidden', ''); else this.removeAttribute('hidden'); }
  get contentWindow() { const frame = tree.frame(this._id); return frame ? windowValue(native.frameWindow(frame)) : null; }
  matches(selector) { return parseSelector(selector).some((chain) => matchChain(this._id, chain)); }
  closest(selector) { for (let e = this; e instanceof Element; e = e.parentNode) if (e.matches(selector)) return e; return null; }
  querySelector(selector) { return querySelectorAll(this, selector, true)[0] || null; }
  querySelectorAll(selector) { return querySelectorAll(this, selector); }
  getElementsByTagName(name) { return querySelectorAll(this, String(name)); }
  getElementsByClassName(name) { return querySelectorAll(this, '.' + String(name).trim().split(/\s+/).join('.')); }
  click() {
    const event = new MouseEvent('click', {bubbles: true, cancelable: true});
    dispatchInEveryWorld(this, event, {bubbles: true, cancelable: true});
    if (event.defaultPrevented) return;
    if (this.localName === 'input' && (this.getAttribute('type') || '').toLowerCase() === 'file') {
      if (!this.hasAttribute('disabled')) openFileChooser(this);
      return;
    }
    activateLink(this, event);
  }
  get files() { return this._files ? this._files.slice() : (this.localName === 'input' ? [] : undefined); }
  requestFullscreen(options = {}) { return requestFullscreenFor(this, options); }
  requestPointerLock() { return requestPointerLockFor(this); }
  focus() { tree.setActive(this._id); dispatch(this, new Event('focus')); }
  blur() { if (tree.active() === this._id) { const body = currentDocument.body; tree.setActive(body ? body._id : 0); } dispatch(this, new Event('blur')); }
  getBoundingClientRect() { return {x: 0, y: 0, width: 0, height: 0, top: 0, left: 0, right: 0, bottom: 0}; }
}
class HTMLElement extends Element {}

function makeElement(name) { return wrap(tree.create(1, String(name))); }

function serialize(node) {
  if (node.nodeType === 3) {
    const parent = node.parentNode && node.parentNode.localName;
    return parent === 'script' || parent === 'style' ? node.data : escapeText(node.data);
  }
  if (node.nodeType === 8) return '<!--' + node.data + '-->';
  if (node.nodeType !== 1) return node.childNodes.map(serialize).join('');
  let html = '<' + node.localName;
  const attributes = tree.attrs(node._id);
  for (let i = 0; i < attributes.length; i += 2) html += ' ' + attributes[i] + '="' + escapeAttribute(attributes[i + 1]) + '"';
  html += '>';
  if (VOID.has(node.localName)) return html;
  return html + node.childNodes.map(serialize).join('') + '</' + node.localName + '>';
}

// Selectors: type, #id, .class, [attr], [attr=value] compounds, joined by descendant (' ') and
// child ('>') combinators, in comma-separated lists.
// Pages ask for the same few selectors again and again: their parses are kept (the chains are
// never changed), a bounded number of them.
const selectorCache = new Map();
function parseSelector(text) {
  const key = String(text);
  let chains = selectorCache.get(key);
  if (chains) return chains;
  chains = parseSelectorText(key);
  if (selectorCache.size >= 256) selectorCache.clear();
  selectorCache.set(key, chains);
  return chains;
}
function parseSelectorText(text) {
  const chains = [];
  for (const part of String(text).split(',')) {
    const chain = [];
    const tokens = part.trim().replace(/\s*>\s*/g, ' > ').split(/\s+/).filter(Boolean);
    let combinator = ' ';
    for (const token of tokens) {
      if (token === '>') { combinator = '>'; continue; }
      const compound = {combinator, tag: null, id: null, classes: [], attributes: []};
      const re = /([#.]?)([-\w*]+)|\[\s*([-\w]+)\s*(?:=\s*(?:"([^"]*)"|'([^']*)'|([^\]\s]*)))?\s*\]/g;
      let match;
      let consumed = 0;
      while ((match = re.exec(token)) && match.index === consumed) {
        consumed = re.lastIndex;
        if (match[3]) compound.attributes.push([match[3].toLowerCase(), match[4] ?? match[5] ?? match[6]]);
        else if (match[1] === '#') compound.id = match[2];
        else if (match[1] === '.') compound.classes.push(match[2]);
        else if (match[2] !== '*') compound.tag = match[2].toLowerCase();
      }
      if (consumed !== token.length) throw new DOMException(`'${text}' is not a valid selector.`, 'SyntaxError');
      chain.push(compound);
      combinator = ' ';
    }
    if (chain.length === 0) throw new DOMException(`'${text}' is not a valid selector.`, 'SyntaxError');
    chains.push(chain);
  }
  return chains;
}
// Matching reads the nodes by id: only the elements that match get this world's wrappers.
function matchCompound(id, compound) {
  if (compound.tag && tree.name(id) !== compound.tag) return false;
  if (compound.id && tree.attr(id, 'id') !== compound.id) return false;
  if (compound.classes.length) {
    const classes = (tree.attr(id, 'class') || '').split(/\s+/);
    for (const name of compound.classes) if (!classes.includes(name)) return false;
  }
  for (const [name, value] of compound.attributes) {
    const actual = tree.attr(id, name);
    if (actual === null || (value !== undefined && actual !== value)) return false;
  }
  return true;
}
function matchChain(id, chain, index = chain.length - 1) {
  if (!matchCompound(id, chain[index])) return false;
  if (index === 0) return true;
  const combinator = chain[index].combinator;
  for (let parent = tree.parent(id); tree.type(parent) === 1; parent = tree.parent(parent)) {
    if (matchChain(parent, chain, index - 1)) return true;
    if (combinator === '>') return false;
  }
  return false;
}
function querySelectorAll(root, selector, firstOnly = false) {
  const chains = parseSelector(selector);
  const found = [];
  for (const id of tree.elements(root._id)) {
    if (id === root._id || !chains.some((chain) => matchChain(id, chain))) continue;
    found.push(wrap(id));
    if (firstOnly) break;
  }
  return found;
}

class Document extends Node {
  constructor() { super(9, ''); }
  get nodeName() { return '#document'; }
  get URL() { return tree.url(); }
  get readyState() { return tree.readyState(); }
  get activeElement() { return wrap(tree.active()); }
  get documentURI() { return this.URL; }
  get baseURI() {
    const base = this.querySelector('base[href]');
    return base ? (native.resolve(this.URL, base.getAttribute('href')) || this.URL) : this.URL;
  }
  get documentElement() { return this.children[0] || null; }
  get children() { return tree.children(this._id).filter((id) => tree.type(id) === 1).map(wrap); }
  get head() { return this.querySelector('head'); }
  get body() { return this.querySelector('body'); }
  get title() {
    const element = this.querySelector('title');
    return element ? element.textContent.replace(/\s+/g, ' ').trim() : '';
  }
  set title(value) {
    let element = this.querySelector('title');
    if (!element) {
      element = this.createElement('title');
      const head = this.head || this.documentElement;
      if (!head) return;
      head.appendChild(element);
    }
    element.textContent = value;
  }
  get styleSheets() { return styleSheets().sheets.slice(); }
  get hidden() { return tree.hidden(); }
  get visibilityState() { return tree.hidden() ? 'hidden' : 'visible'; }
  get defaultView() { return global; }
  get cookie() { return ''; }
  set cookie(value) {}
  hasFocus() { return !tree.hidden(); }
  createElement(name) { return makeElement(name); }
  createTextNode(text) { return new Text(String(text)); }
  createComment(text) { return new Comment(String(text)); }
  createDocumentFragment() { return new DocumentFragment(); }
  createEvent() { return new Event(''); }
  getElementById(id) {
    const wanted = String(id);
    for (const node of tree.elements(DOCUMENT_ID)) if (tree.attr(node, 'id') === wanted) return wrap(node);
    return null;
  }
  querySelector(selector) { return querySelectorAll(this, selector, true)[0] || null; }
  querySelectorAll(selector) { return querySelectorAll(this, selector); }
  getElementsByTagName(name) { return querySelectorAll(this, String(name)); }
  getElementsByClassName(name) { return Element.prototype.getElementsByClassName.call(this, name); }
  write(...texts) { writeDocument(texts.map(String).join('')); }
  writeln(...texts) { writeDocument(texts.map(String).join('') + '\n'); }
  get fullscreenElement() { return fullscreen.element; }
  get fullscreenEnabled() { return true; }
  get fullscreen() { return fullscreen.element !== null; }
  exitFullscreen() { return exitFullscreen(); }
  get pointerLockElement() { return pointerLock.element; }
  exitPointerLock() { if (pointerLock.element) native.pointerLock(false, false); }
}

// The document, and the tree changes the engine follows.
wrappingId = DOCUMENT_ID;
const currentDocument = new Document();
function writeDocument(html) {
  if (tree.write(html) === 2) native.log(2, WRITE_IGNORED, 0, documentUrl);
}
const WRITE_IGNORED = 'document.write() was ignored: the document is no longer being parsed and has not finished loading.';
function connected(node) { return tree.connected(node._id); }
function forEachElement(node, callback) { for (const id of tree.elements(node._id)) callback(wrap(id)); }
function nodeInserted(node) {
  if (!connected(node)) return;
  forEachElement(node, (element) => {
    if (isFrameOwner(element)) attachFrame(element);
    else if (element.localName === 'script') runScriptElement(element);
    else if (element.localName === 'title') updateTitle();
    else if (isStyleSheetLink(element)) loadStyleSheet(element);
  });
  scheduleDraggableRegions();
  if (node.nodeType === 3 && node.parentNode && node.parentNode.localName === 'title') updateTitle();
}
function nodeRemoved(node) {
  forEachElement(node, (element) => {
    const frame = tree.frame(element._id);
    if (frame) { tree.setFrame(element._id, 0); native.detachFrame(frame); }
  });
  updateTitle();
  scheduleDraggableRegions();
}
function attributeChanged(element, name) {
  if (!connected(element)) return;
  if (name === 'style' || name === 'class' || name === 'id') scheduleDraggableRegions();
  const frame = tree.frame(element._id);
  if (isFrameOwner(element) && name === 'src' && frame) native.navigateFrame(frame, element.src || 'about:blank');
}
let lastTitle = null;
function updateTitle() {
  const title = currentDocument.title;
  if (title !== lastTitle) { lastTitle = title; native.title(title); }
}
// <iframe> and <fencedframe>: elements whose content is a frame of its own. The main process
// keeps a fenced frame cut off from its page's permissions.
// TODO: a fenced frame's window as its own top and parent, out of its embedder's frames.
function isFrameOwner(element) { return element.localName === 'iframe' || element.localName === 'fencedframe'; }
function attachFrame(element) {
  if (tree.frame(element._id)) return;
  const src = element.getAttribute('src');
  const fenced = element.localName === 'fencedframe';
  tree.setFrame(element._id, native.createFrame(fenced ? '' : element.getAttribute('name') || '', src === null || src === '' ? '' : element.src, fenced));
}

// A parser's script runs when it arrives, but for one with a source that is deferred (after
// parsing, in order, before DOMContentLoaded) or async (when parsing is done, in order, without
// holding DOMContentLoaded); a module script is deferred unless async.
const deferredScripts = [];
const asyncScripts = [];
function runParserScript(element) {
  const module = (element.getAttribute('type') || '').trim().toLowerCase() === 'module';
  const external = element.hasAttribute('src');
  if ((external || module) && element.hasAttribute('async')) asyncScripts.push(element);
  else if ((external && element.hasAttribute('defer')) || module) deferredScripts.push(element);
  else runScriptElement(element);
}
function runScriptElement(element) {
  if (tree.scriptStarted(element._id)) return;
  tree.setScriptStarted(element._id);
  const type = (element.getAttribute('type') || '').trim().toLowerCase();
  if (type && !['text/javascript', 'application/javascript', 'module'].includes(type)) return;
  const src = element.getAttribute('src');
  if (src !== null) {
    const url = element.src;
    const resource = native.fetch(url);
    if (!resource) {
      native.log(3, `Failed to load resource: ${url}`, 0, documentUrl);
      dispatch(element, new Event('error'));
      return;
    }
    native.run(resource, url, 1);
    dispatch(element, new Event('load'));
    return;
  }
  native.run(element.textContent, documentUrl, 1);
}

// The window.
const windowTarget = global;
Object.setPrototypeOf(global, EventTarget.prototype);
Object.defineProperty(global, '_listeners', {value: new Map()});
let hasBeforeUnload = false;
let hasUnload = false;
function updateUnloadHandlers() {
  const before = (windowTarget._listeners.get('beforeunload') || []).length > 0 || typeof global.onbeforeunload === 'function';
  const unload = (windowTarget._listeners.get('unload') || []).length > 0 || typeof global.onunload === 'function';
  if (before !== hasBeforeUnload || unload !== hasUnload) {
    hasBeforeUnload = before;
    hasUnload = unload;
    native.unloadHandlers(before, unload);
  }
}

const console = {};
for (const [name, level] of Object.entries(LEVELS)) {
  console[name] = (...args) => native.log(level, args.map(stringify).join(' '), 0, documentUrl);
}
console.trace = console.debug;
console.dir = console.log;
console.assert = (condition, ...args) => { if (!condition) native.log(3, 'Assertion failed: ' + args.map(stringify).join(' '), 0, documentUrl); };

// Timers run from the render thread's loop.
const timers = new Map();
let nextTimer = 1;
function addTimer(callback, delay, args, repeat) {
  const id = nextTimer++;
  timers.set(id, {callback, delay: Math.max(0, Number(delay) || 0), args, repeat});
  native.timer(id, Math.max(0, Number(delay) || 0));
  return id;
}
function fireTimer(id) {
  const timer = timers.get(id);
  if (!timer) return;
  if (timer.repeat) native.timer(id, Math.max(timer.delay, 1)); else timers.delete(id);
  try {
    if (typeof timer.callback === 'function') timer.callback(...timer.args);
    else (0, eval)(String(timer.callback));
  } catch (error) {
    reportError(error, documentUrl, 0);
  }
}

function currentUrl() { return currentDocument.URL; }
function navigateTo(url, replace) {
  const target = native.resolve(currentDocument.baseURI, String(url));
  if (target === null) throw new DOMException(`'${url}' is not a valid URL.`, 'SyntaxError');
  const withoutHash = (u) => u.split('#')[0];
  if (target.includes('#') && withoutHash(target) === withoutHash(currentUrl())) {
    setDocumentUrl(target, replace);
    dispatch(windowTarget, new Event('hashchange'));
    return;
  }
  native.navigate(target, !!replace, userActivation);
}
function setDocumentUrl(url, replace) {
  native.sameDocument(url, !!replace);
}

const location = {
  get href() { return currentUrl(); },
  set href(url) { navigateTo(url, false); },
  assign(url) { navigateTo(url, false); },
  replace(url) { navigateTo(url, true); },
  reload() { native.navigate(currentUrl(), true, userActivation); },
  toString() { return currentUrl(); },
};
for (const part of ['protocol', 'host', 'hostname', 'port', 'pathname', 'search', 'origin']) {
  Object.defineProperty(location, part, {get() { return native.urlPart(currentUrl(), part); }, enumerable: true});
}
Object.defineProperty(location, 'hash', {
  get() { return native.urlPart(currentUrl(), 'hash'); },
  set(value) { const v = String(value); navigateTo('#' + (v.startsWith('#') ? v.slice(1) : v), false); },
});

let historyState = null;
const history = {
  get length() { return native.historyLength(); },
  get state() { return historyState; },
  back() { native.historyGo(-1); },
  forward() { native.historyGo(1); },
  go(offset = 0) { if (Number(offset) === 0) location.reload(); else native.historyGo(Number(offset) | 0); },
  pushState(state, title, url) { historyState = state === undefined ? null : state; setDocumentUrl(url === undefined || url === null ? currentUrl() : resolveSameOrigin(url), false); },
  replaceState(state, title, url) { historyState = state === undefined ? null : state; setDocumentUrl(url === undefined || url === null ? currentUrl() : resolveSameOrigin(url), true); },
};
function resolveSameOrigin(url) {
  const target = native.resolve(currentDocument.baseURI, String(url));
  if (target === null || native.urlPart(target, 'origin') !== native.urlPart(currentUrl(), 'origin'))
    throw new DOMException(`A history state object with URL '${url}' cannot be created in a document with origin '${native.urlPart(currentUrl(), 'origin')}'.`, 'SecurityError');
  return target;
}

// A copy made in this document, the ports of `transfer` moving to new ports of it.
function cloneHere(value, transfer, method, on) {
  const copied = native.clone(value, transfer);
  if (Array.isArray(copied)) throw portRefusal(copied[0], copied[1], on, copied[2], method);
  return copied;
}
function structuredClone(value, options) {
  if (arguments.length === 0) throw new TypeError("Failed to execute 'structuredClone' on 'Window': 1 argument required, but only 0 present.");
  const transfer = options === undefined || options === null ? undefined : {transfer: options.transfer};
  return cloneHere(value, transfer, 'structuredClone', 'Window').value;
}
// Ports are ends of the engine's pipes (page_message_port.h): a port may move to another page,
// another frame or the main process, and its peer may be in any of them.
const portKey = Symbol('MessagePort');
const portMessageHandlers = new WeakMap();
function portRefusal(refusal, index, on = 'MessagePort', text = '', method = 'postMessage') {
  switch (refusal) {
    case 1: return new TypeError(`Failed to execute '${method}' on '${on}': The transfer list is not a sequence.`);
    case 2: return new DOMException(`Value at index ${index} of the transfer list cannot be transferred.`, 'DataCloneError');
    case 3: return new DOMException(`Port at index ${index} is the port that posts the message.`, 'DataCloneError');
    case 4: return new DOMException(`Port at index ${index} is closed or already transferred.`, 'DataCloneError');
    case 5: return new DOMException(`Port at index ${index} is listed twice.`, 'DataCloneError');
    default: return new DOMException(text, 'DataCloneError');
  }
}
class MessagePort extends EventTarget {
  // `object` is the engine's (portHooks' create): a value holding a port is then never copied
  // as a plain object, only sent with the port in its transfer list.
  constructor(key, object) {
    if (key !== portKey || typeof object !== 'object') throw new TypeError('Illegal constructor');
    Object.setPrototypeOf(object, new.target.prototype);
    return makeEventTarget(object);
  }
  postMessage(message, transfer) {
    if (arguments.length === 0) throw new TypeError("Failed to execute 'postMessage' on 'MessagePort': 1 argument required, but only 0 present.");
    const refused = native.portPost(this, message, transfer);
    if (refused) throw portRefusal(refused[0], refused[1], 'MessagePort', refused[2]);
  }
  start() { native.portStart(this); }
  close() { native.portClose(this); }
  get onmessage() { return portMessageHandlers.get(this) || null; }
  // As in every engine: setting the handler starts the port.
  set onmessage(handler) {
    portMessageHandlers.set(this, typeof handler === 'function' ? handler : null);
    if (typeof handler === 'function') this.start();
  }
}
class MessageChannel {
  constructor() {
    const ports = native.newChannel();
    if (!ports) throw new DOMException('A message channel cannot be made now.', 'InvalidStateError');
    this.port1 = ports[0];
    this.port2 = ports[1];
  }
}
native.portHooks({
  create: (object) => new MessagePort(portKey, object),
  message: (port, data, ports) => dispatch(port, new MessageEvent('message', {data, ports})),
  close: (port) => dispatch(port, new Event('close')),
});

// Requests the page makes of its embedder, and their answers (the hooks below).

// True while an input event of the user is dispatched: requests made then carry a user gesture.
let userActivation = false;
// Whether the user ever activated the document (an input event, or the embedder on the user's
// behalf).
let stickyActivation = false;

const fullscreen = {element: null, requests: [], exits: []};
function requestFullscreenFor(element, options) {
  if (!connected(element)) return Promise.reject(new TypeError('Failed to execute \'requestFullscreen\' on \'Element\': The element is not connected.'));
  return new Promise((resolve, reject) => {
    fullscreen.requests.push({element, resolve, reject});
    native.fullscreen(true, !!(options && options.navigationUI === 'show'));
  });
}
function exitFullscreen() {
  if (!fullscreen.element) return Promise.reject(new TypeError('Failed to execute \'exitFullscreen\' on \'Document\': Document not active'));
  return new Promise((resolve) => {
    fullscreen.exits.push(resolve);
    native.fullscreen(false, false);
  });
}
function fullscreenTarget(element) { return element && connected(element) ? element : currentDocument; }
function fullscreenChanged(granted) {
  const requests = fullscreen.requests.splice(0);
  if (granted) {
    const element = requests.length ? requests[requests.length - 1].element : fullscreen.element;
    if (element && element !== fullscreen.element) {
      fullscreen.element = element;
      dispatch(fullscreenTarget(element), new Event('fullscreenchange', {bubbles: true}));
    }
    for (const request of requests) request.resolve();
    return;
  }
  for (const request of requests) {
    dispatch(fullscreenTarget(request.element), new Event('fullscreenerror', {bubbles: true}));
    request.reject(new TypeError('Permissions check failed'));
  }
  if (fullscreen.element) {
    const element = fullscreen.element;
    fullscreen.element = null;
    dispatch(fullscreenTarget(element), new Event('fullscreenchange', {bubbles: true}));
  }
  for (const resolve of fullscreen.exits.splice(0)) resolve();
}

const POINTER_LOCK_ERRORS = {
  1: ['NotSupportedError', 'Pointer lock is not supported.'],
  2: ['NotAllowedError', 'A user gesture is required to lock the pointer.'],
  3: ['InvalidStateError', 'The pointer is already locked.'],
  4: ['NotAllowedError', 'The embedder refused to lock the pointer.'],
  5: ['WrongDocumentError', 'The element is not in this document.'],
};
const pointerLock = {element: null, pending: null};
function requestPointerLockFor(element) {
  if (pointerLock.pending || !connected(element)) {
    dispatch(currentDocument, new Event('pointerlockerror', {bubbles: true}));
    return Promise.reject(new DOMException('The pointer cannot be locked now.', 'InvalidStateError'));
  }
  return new Promise((resolve, reject) => {
    pointerLock.pending = {element, resolve, reject};
    native.pointerLock(true, userActivation);
  });
}
function pointerLockResult(code) {
  const pending = pointerLock.pending;
  pointerLock.pending = null;
  if (!pending) return;
  if (code === 0) {
    pointerLock.element = pending.element;
    dispatch(currentDocument, new Event('pointerlockchange', {bubbles: true}));
    pending.resolve();
    return;
  }
  const [name, message] = POINTER_LOCK_ERRORS[code] || ['UnknownError', 'The pointer could not be locked.'];
  dispatch(currentDocument, new Event('pointerlockerror', {bubbles: true}));
  pending.reject(new DOMException(message, name));
}
function pointerLockLost() {
  if (!pointerLock.element) return;
  pointerLock.element = null;
  dispatch(currentDocument, new Event('pointerlockchange', {bubbles: true}));
}

const keyboardLocks = [];
const keyboard = {
  lock(keyCodes = []) {
    const codes = Array.from(keyCodes || [], String);
    return new Promise((resolve, reject) => {
      keyboardLocks.push({resolve, reject});
      native.keyboardLock(true, codes.length === 0 || codes.includes('Escape'));
    });
  },
  unlock() { native.keyboardLock(false, false); },
};
function keyboardLockResult(allowed) {
  const pending = keyboardLocks.shift();
  if (!pending) return;
  if (allowed) pending.resolve();
  else pending.reject(new DOMException('The keyboard lock was not granted.', 'NotAllowedError'));
}

function crossOriginAccessError() {
  return new DOMException(`Blocked a frame with origin "${native.origin()}" from accessing a cross-origin frame.`, 'SecurityError');
}
// The location of a window whose document this one may not read: it may only be navigated,
// through `navigate(url, replace)`, to a URL resolved against this document.
function crossOriginLocation(navigate) {
  const resolve = (url) => {
    const target = native.resolve(currentDocument.baseURI, String(url));
    if (target === null) throw new DOMException(`'${url}' is not a valid URL.`, 'SyntaxError');
    return target;
  };
  return Object.freeze({
    get href() { throw crossOriginAccessError(); },
    set href(url) { navigate(resolve(url), false); },
    replace(url) { navigate(resolve(url), true); },
  });
}

// What script of any origin may use of a window whose document it cannot touch: the window's
// own `members` (closed, close(), focus(), blur(), postMessage()), its `location`, the windows
// `relative(key)` answers for 'parent', 'top' and 'opener' and for a child frame's index, and
// `frameCount()`; its window, self and frames are the object itself, or `outer()` where the
// object serves another one. Reading or setting anything else throws, as does defining or deleting; `then`
// and the symbols that the language's own operations read (awaiting, instanceof, concat) are
// undefined, so that those still work on the object.
const CROSS_ORIGIN_UNDEFINED = new Set(['then', Symbol.toStringTag, Symbol.hasInstance, Symbol.isConcatSpreadable]);
const WINDOW_INDEX = /^(0|[1-9][0-9]*)$/;
function crossOriginWindowObject(members, location, relative, frameCount, outer = null) {
  const own = (key) => Object.prototype.hasOwnProperty.call(members, key);
  let proxy = null;
  const read = (key) => {
    if (own(key)) return members[key];
    if (key === 'location') return location;
    if (key === 'window' || key === 'self' || key === 'frames') return outer ? outer() : proxy;
    if (key === 'length') return frameCount();
    if (key === 'parent' || key === 'top' || key === 'opener') return relative(key);
    if (typeof key === 'string' && WINDOW_INDEX.test(key)) {
      const index = Number(key);
      if (index < frameCount()) return relative(index);
    }
    if (CROSS_ORIGIN_UNDEFINED.has(key)) return undefined;
    throw crossOriginAccessError();
  };
  proxy = new Proxy(Object.create(null), {
    get: (target, key) => read(key),
    set(target, key, value) {
      if (key !== 'location') throw crossOriginAccessError();
      location.href = value;
      return true;
    },
    has(target, key) {
      if (own(key) || ['location', 'window', 'self', 'frames', 'length', 'parent', 'top', 'opener'].includes(key)) return true;
      return typeof key === 'string' && WINDOW_INDEX.test(key) && Number(key) < frameCount();
    },
    defineProperty() { throw crossOriginAccessError(); },
    deleteProperty() { throw crossOriginAccessError(); },
    getPrototypeOf: () => null,
    setPrototypeOf() { throw crossOriginAccessError(); },
  });
  return proxy;
}

// Windows of other pages, as the main process names them (frame tree node ids): one object per
// window, so that the event.source of its messages is the object that window.open() gave. While
// the window's document is of this origin and in this process, the object reaches its global
// (but for what the members below do through the main process); otherwise only what any origin
// may use (crossOriginWindowObject).
const remoteWindows = new Map();
// The window of `nodeId` itself when this document may touch it, so that `opener === window`
// holds where it is this very window.
function windowOfNode(nodeId) {
  return (typeof nodeId === 'number' && nodeId >= 0 && native.windowByNode(nodeId)) || remoteWindow(nodeId);
}
function remoteWindow(nodeId) {
  if (typeof nodeId !== 'number' || nodeId < 0) return null;
  let proxy = remoteWindows.get(nodeId);
  if (proxy) return proxy;
  const members = {
    get closed() { return native.windowClosed(nodeId); },
    close() { native.closeWindow(nodeId); },
    focus() { native.focusWindow(nodeId, userActivation); },
    blur() {},
    postMessage(message, options, transfer) {
      const refused = native.postToWindow(nodeId, message, targetOriginOf(options, native.origin()), transferOf(options, transfer));
      if (refused) throw portRefusal(refused[0], refused[1], 'Window', refused[2]);
    },
  };
  const location = crossOriginLocation((url, replace) => native.navigateWindow(nodeId, url, replace, userActivation));
  const across = crossOriginWindowObject(members, location, (key) => windowOfNode(native.relatedWindow(nodeId, key)),
      () => Math.max(0, native.relatedWindow(nodeId, 'length')), () => proxy);
  const own = (key) => Object.prototype.hasOwnProperty.call(members, key);
  proxy = new Proxy({}, {
    get(target, key) {
      if (own(key)) return members[key];
      const window = native.windowByNode(nodeId);
      if (window) return window[key];
      return Reflect.get(across, key);
    },
    set(target, key, value) {
      const window = native.windowByNode(nodeId);
      if (window && !own(key)) { window[key] = value; return true; }
      return Reflect.set(across, key, value);
    },
    has(target, key) {
      const window = native.windowByNode(nodeId);
      return own(key) || (window ? key in window : key in across);
    },
  });
  remoteWindows.set(nodeId, proxy);
  return proxy;
}

// Frames of this page whose documents are of another origin, by routing id: their windows are
// out of this document's reach (the script engine's access check), so they get objects of their
// own, one per frame, whose postMessage() the render thread delivers.
const crossOriginWindows = new Map();
function crossOriginWindow(routingId) {
  let proxy = crossOriginWindows.get(routingId);
  if (!proxy) {
    const members = {
      get closed() { return native.frameGone(routingId); },
      close() {},
      focus() {},
      blur() {},
      postMessage(message, options, transfer) {
        const refused = native.postToFrame(routingId, message, targetOriginOf(options, native.origin()), transferOf(options, transfer));
        if (refused) throw portRefusal(refused[0], refused[1], 'Window', refused[2]);
      },
    };
    const location = crossOriginLocation((url, replace) => native.navigateFrameTo(routingId, url, userActivation, replace));
    const children = () => native.frameRelative(routingId, 'frames') || [];
    const relative = (key) => {
      if (typeof key === 'number') return windowValue(children()[key]);
      if (key === 'opener') return windowOfNode(native.frameRelative(routingId, 'opener'));
      return windowValue(native.frameRelative(routingId, key));
    };
    proxy = crossOriginWindowObject(members, location, relative, () => children().length);
    crossOriginWindows.set(routingId, proxy);
  }
  return proxy;
}
// A window as the natives give it: a global, null, or a cross-origin frame's routing id.
function windowValue(value) {
  if (typeof value === 'number') return crossOriginWindow(value);
  if (Array.isArray(value)) return value.map(windowValue);
  return value;
}

// The target origin of a postMessage() (its second argument, or an options dictionary's
// targetOrigin): '*', the sender's own origin for '/', else the origin of an absolute URL.
function targetOriginOf(options, senderOrigin) {
  const given = options !== null && typeof options === 'object' ? options.targetOrigin : options;
  const text = given === undefined ? '/' : String(given);
  if (text === '*') return '*';
  if (text === '/') return senderOrigin;
  const absolute = native.resolve('about:blank', text);
  if (absolute === null) throw new DOMException(`Failed to execute 'postMessage' on 'Window': Invalid target origin '${text}' in a call to 'postMessage'.`, 'SyntaxError');
  return native.urlPart(absolute, 'origin');
}

// The transfer list of a window's postMessage(message, options) or (message, targetOrigin,
// transfer), as the port natives read it: an options dictionary carries its own.
function transferOf(options, transfer) {
  return options !== null && typeof options === 'object' ? options : transfer;
}

// postMessage() on this window, by script of this document or of another frame in this process.
// The transferred ports are detached from the sender and arrive as ports of this document.
function postToThisWindow(message, options, transfer) {
  const sender = native.incumbent();
  const source = sender ? sender[0] : global;
  const senderOrigin = sender ? sender[1] : native.origin();
  const targetOrigin = targetOriginOf(options, senderOrigin);
  const {value: data, ports} = cloneHere(message, transferOf(options, transfer), 'postMessage', 'Window');
  const ownOrigin = native.origin();
  if (targetOrigin !== '*' && targetOrigin !== ownOrigin) {
    for (const port of ports) port.close();
    source.console.error(`Failed to execute 'postMessage' on 'Window': The target origin provided ('${targetOrigin}') does not match the recipient window's origin ('${ownOrigin}').`);
    return;
  }
  setTimeout(() => dispatch(windowTarget, new MessageEvent('message', {data, origin: senderOrigin, source, ports})), 0);
}

// Whether the user is activating the document whose script is running: this one, or that of
// another page whose script reached this window directly (being of its origin).
function incumbentActivation() {
  const sender = native.incumbent();
  if (!sender || sender[0] === global) return userActivation;
  try { return !!sender[0].navigator.userActivation.isActive; } catch { return false; }
}

// Where a link opens with the modifiers of its click (the engine's dispositions): 1 into a
// frame of its page, else a background tab (control or the middle button), a foreground tab
// (with shift too) or a new window (shift alone).
function linkDisposition(event) {
  if (event.ctrlKey || event.metaKey || event.button === 1) return event.shiftKey ? 3 : 4;
  return event.shiftKey ? 6 : 1;
}
function activateLink(element, event) {
  const link = element.closest('a[href]');
  if (!link) return;
  const disposition = linkDisposition(event);
  if (disposition !== 1) { native.openUrl(link.href, disposition, userActivation); return; }
  const target = link.getAttribute('target');
  if (!target || target === '_self') navigateTo(link.href, false);
  else openWindow(link.href, target, '');
}

function openWindow(url, target = '_blank', features = '') {
  const text = url === undefined || url === null || String(url) === '' ? 'about:blank' : String(url);
  const resolved = native.resolve(currentDocument.baseURI, text);
  if (resolved === null) throw new DOMException(`Failed to execute 'open' on 'Window': Unable to open a window with invalid URL '${text}'.`, 'SyntaxError');
  const name = target === undefined || target === null || String(target) === '_blank' ? '' : String(target);
  if (name === '_self') { navigateTo(resolved, false); return global; }
  // A frame of this page: "_top", "_parent", or one of the name.
  const frameId = native.findFrame(name);
  if (frameId >= 0) { native.navigateFrameTo(frameId, resolved, userActivation); return windowValue(native.windowOf(frameId)); }
  const featuresText = features === undefined || features === null ? '' : String(features);
  // Features beyond the opener switches ask for a popup; none, for a new tab (the engine's
  // dispositions).
  const popup = featuresText.split(/[\s,]+/).some((item) => item && !/^no(opener|referrer)(=|$)/i.test(item));
  return remoteWindow(native.openWindow(resolved, name, featuresText, popup ? 5 : 3, userActivation));
}

class MediaStreamTrack extends EventTarget {
  constructor(kind, label, captureHandle = null) { super(); this.kind = kind; this.label = label; this.id = kind + ':' + label; this.enabled = true; this.readyState = 'live'; this._captureHandle = captureHandle; }
  stop() { this.readyState = 'ended'; }
  // What the captured page lets this page learn of it; null for none.
  getCaptureHandle() { return this._captureHandle && this.readyState === 'live' ? Object.assign({}, this._captureHandle) : null; }
}
class MediaStream extends EventTarget {
  constructor(tracks = []) { super(); this._tracks = tracks.slice(); this.id = 'stream-' + nextMedia; this.active = this._tracks.length > 0; }
  getTracks() { return this._tracks.slice(); }
  getAudioTracks() { return this._tracks.filter((t) => t.kind === 'audio'); }
  getVideoTracks() { return this._tracks.filter((t) => t.kind === 'video'); }
}
const MEDIA_ERRORS = {
  1: ['NotAllowedError', 'Permission denied'],
  2: ['NotAllowedError', 'Permission dismissed'],
  4: ['NotFoundError', 'Requested device not found'],
  5: ['SecurityError', 'Invalid security origin'],
  12: ['NotSupportedError', 'Not supported'],
};
const pendingMedia = new Map();
let nextMedia = 1;
// navigator.setAppBadge() and clearAppBadge(): a count of 0 clears the badge, as no count shows a
// mark alone.
function setAppBadge(contents) {
  if (contents === undefined) { native.setBadge(undefined); return Promise.resolve(); }
  const count = Math.trunc(Number(contents));
  if (!Number.isFinite(count) || count < 0 || count > Number.MAX_SAFE_INTEGER) {
    return Promise.reject(new TypeError("Failed to execute 'setAppBadge' on 'Navigator': Value is outside the 'unsigned long long' value range."));
  }
  if (count === 0) native.clearBadge(); else native.setBadge(count);
  return Promise.resolve();
}
function clearAppBadge() { native.clearBadge(); return Promise.resolve(); }

const mediaDevices = {
  getUserMedia(constraints) {
    const audio = !!(constraints && constraints.audio);
    const video = !!(constraints && constraints.video);
    if (!audio && !video) return Promise.reject(new TypeError('Failed to execute \'getUserMedia\' on \'MediaDevices\': At least one of audio and video must be requested'));
    return new Promise((resolve, reject) => {
      const id = nextMedia++;
      pendingMedia.set(id, {resolve, reject, kinds: [audio && 'audio', video && 'video'].filter(Boolean)});
      native.mediaAccess(id, audio, video, userActivation);
    });
  },
  getDisplayMedia(options = {}) {
    const video = options.video === undefined ? true : !!options.video;
    const audio = !!options.audio;
    if (!video) return Promise.reject(new TypeError("Failed to execute 'getDisplayMedia' on 'MediaDevices': video must be requested"));
    return new Promise((resolve, reject) => {
      const id = nextMedia++;
      pendingMedia.set(id, {resolve, reject, kinds: [audio && 'audio', 'video'].filter(Boolean)});
      native.mediaAccess(id, audio, video, userActivation, true);
    });
  },
  setCaptureHandleConfig(config = {}) {
    const fail = (message, name) => { throw new DOMException(`Failed to execute 'setCaptureHandleConfig' on 'MediaDevices': ${message}`, name); };
    const handle = config.handle === undefined ? '' : String(config.handle);
    if (handle.length > CAPTURE_HANDLE_MAX_LENGTH) throw new TypeError(`Failed to execute 'setCaptureHandleConfig' on 'MediaDevices': the handle is longer than ${CAPTURE_HANDLE_MAX_LENGTH} characters.`);
    const permitted = config.permittedOrigins === undefined ? [] : Array.from(config.permittedOrigins, String);
    if (permitted.includes('*') && permitted.length > 1) fail('"*" permits every origin and stands alone.', 'NotSupportedError');
    if (!(permitted.length === 1 && permitted[0] === '*')) {
      for (const origin of permitted) {
        if (!native.isTupleOrigin(origin)) fail(`"${origin}" is not an origin.`, 'NotSupportedError');
      }
    }
    if (!native.isMainFrame()) fail('only the top-level document may set it.', 'InvalidStateError');
    native.setCaptureHandleConfig(!!config.exposeOrigin, handle, permitted);
  },
  enumerateDevices() { return Promise.resolve([]); },
};
const CAPTURE_HANDLE_MAX_LENGTH = 1024;

// navigator.permissions: the permission names of the engine's kinds (PermissionType).
const PERMISSION_KINDS = {
  'geolocation': 4, 'notifications': 3, 'persistent-storage': 7, 'midi': 6, 'microphone': 8,
  'camera': 9, 'background-sync': 10, 'clipboard-read': 15, 'clipboard-write': 16,
  'payment-handler': 17, 'idle-detection': 19, 'periodic-background-sync': 20,
  'screen-wake-lock': 21, 'system-wake-lock': 22, 'nfc': 23, 'window-management': 29,
  'local-fonts': 30, 'display-capture': 31,
};
const PERMISSION_STATES = ['granted', 'denied', 'prompt'];
class PermissionStatus extends EventTarget {
  constructor(name, state) { super(); this.name = name; this.state = state; this.onchange = null; }
}
const permissions = {
  query(descriptor) {
    const name = descriptor && descriptor.name !== undefined ? String(descriptor.name) : undefined;
    if (!Object.prototype.hasOwnProperty.call(PERMISSION_KINDS, name)) {
      return Promise.reject(new TypeError(`Failed to execute 'query' on 'Permissions': '${name}' is not a permission name.`));
    }
    const kind = name === 'midi' && descriptor.sysex ? 1 : PERMISSION_KINDS[name];
    return Promise.resolve(new PermissionStatus(name, PERMISSION_STATES[native.queryPermission(kind)] || 'denied'));
  },
};
function mediaAccessResult(id, result, devices, captureHandles) {
  const pending = pendingMedia.get(id);
  if (!pending) return;
  pendingMedia.delete(id);
  if (result === 0) {
    pending.resolve(new MediaStream(devices.map((label, i) => new MediaStreamTrack(pending.kinds[Math.min(i, pending.kinds.length - 1)], label, captureHandles[i] ? JSON.parse(captureHandles[i]) : null))));
    return;
  }
  const [name, message] = MEDIA_ERRORS[result] || ['AbortError', 'Could not start media source'];
  pending.reject(new DOMException(message, name));
}

const pendingChoosers = new Map();
let nextChooser = 1;
function openFileChooser(input) {
  const id = nextChooser++;
  pendingChoosers.set(id, input);
  const mode = input.hasAttribute('directory') ? 2 : input.hasAttribute('multiple') ? 1 : 0;
  const accept = (input.getAttribute('accept') || '').split(',').map((type) => type.trim().toLowerCase()).filter(Boolean);
  native.fileChooser(id, mode, accept, '');
}
function fileChooserResult(id, selected, files) {
  const input = pendingChoosers.get(id);
  if (!input) return;
  pendingChoosers.delete(id);
  if (!selected) { dispatch(input, new Event('cancel')); return; }
  input._files = files.map((path) => ({name: path.split('/').pop(), path}));
  dispatch(input, new Event('input', {bubbles: true}));
  dispatch(input, new Event('change', {bubbles: true}));
}

// Style sheets: the document's <style> elements and <link rel=stylesheet>s (their text fetched
// by the main world when they arrive, kept with the node), then the sheets the embedder
// inserted. There is no layout: a computed style is the cascade of the declarations that match
// (by origin, importance, specificity and order), with the inline style on top; properties no
// rule sets read as ''.
function isStyleSheetLink(element) {
  return element.localName === 'link' && (element.getAttribute('rel') || '').toLowerCase().split(/\s+/).includes('stylesheet');
}
function loadStyleSheet(link) {
  const href = link.href;
  const text = href ? native.fetch(href) : null;
  tree.setResource(link._id, text === null ? '' : text);
  dispatch(link, new Event(text === null ? 'error' : 'load'));
}
function parseDeclarations(text) {
  const declarations = [];
  for (const part of String(text).split(';')) {
    const colon = part.indexOf(':');
    if (colon < 0) continue;
    const name = part.slice(0, colon).trim().toLowerCase();
    let value = part.slice(colon + 1).trim();
    const important = /!\s*important\s*$/i.test(value);
    if (important) value = value.replace(/!\s*important\s*$/i, '').trim();
    if (name && value) declarations.push({name, value, important});
  }
  return declarations;
}
// The rules of one sheet's text; at-rules (and what they hold) are left out.
function parseRules(text) {
  const rules = [];
  const source = String(text).replace(/\/\*[\s\S]*?\*\//g, '');
  let at = 0;
  while (at < source.length) {
    const open = source.indexOf('{', at);
    if (open < 0) break;
    const prelude = source.slice(at, open).trim();
    let depth = 1;
    let close = open + 1;
    for (; close < source.length && depth > 0; close++) {
      if (source[close] === '{') depth++;
      else if (source[close] === '}') depth--;
    }
    const body = source.slice(open + 1, close - 1);
    at = close;
    if (prelude.startsWith('@')) continue;
    let chains;
    try { chains = parseSelector(prelude); } catch (e) { continue; }
    rules.push({selectorText: prelude, chains, declarations: parseDeclarations(body)});
  }
  return rules;
}
function specificity(chain) {
  let ids = 0, classes = 0, tags = 0;
  for (const compound of chain) {
    if (compound.id) ids++;
    classes += compound.classes.length + compound.attributes.length;
    if (compound.tag) tags++;
  }
  return ids * 1e6 + classes * 1e3 + tags;
}
// A property's name as CSS writes it: webkitAppRegion → -webkit-app-region.
function hyphenate(name) {
  return String(name).replace(/^webkit[A-Z]/, (m) => '-webkit-' + m[6].toLowerCase()).replace(/[A-Z]/g, (c) => '-' + c.toLowerCase());
}
// Read-only declarations; a property read by its script name ("marginLeft") that nothing sets
// reads ''.
class CSSStyleDeclaration {
  constructor(declarations) {
    Object.defineProperty(this, '_values', {value: new Map()});
    for (const {name, value} of declarations) this._values.set(name, value);
    return new Proxy(this, {
      get(target, key, receiver) {
        if (typeof key !== 'string' || key in target) return Reflect.get(target, key, receiver);
        return target.getPropertyValue(hyphenate(key));
      },
    });
  }
  get length() { return this._values.size; }
  getPropertyValue(name) { return this._values.get(String(name).toLowerCase()) || ''; }
  get cssText() { return [...this._values].map(([name, value]) => `${name}: ${value};`).join(' '); }
}
class CSSStyleSheet {
  constructor(ownerNode, href, rules) { this.ownerNode = ownerNode; this.href = href; this.disabled = false; this._rules = rules; }
  get cssRules() { return this._rules.map((rule) => ({selectorText: rule.selectorText, style: new CSSStyleDeclaration(rule.declarations), get cssText() { return `${rule.selectorText} { ${this.style.cssText} }`; }})); }
}
// The document's sheets, parsed again only when their texts changed.
let sheetCache = {signature: null, sheets: [], injected: []};
function styleSheets() {
  const sources = [];
  for (const id of tree.elements(DOCUMENT_ID)) {
    const name = tree.name(id);
    if (name === 'style') sources.push([wrap(id), null, tree.text(id)]);
    else if (name === 'link' && isStyleSheetLink(wrap(id))) sources.push([wrap(id), wrap(id).href, tree.resource(id)]);
  }
  const injected = tree.insertedSheets();
  const signature = JSON.stringify([sources.map((s) => s[2]), injected]);
  if (signature !== sheetCache.signature) {
    const sheets = sources.map(([node, href, text]) => new CSSStyleSheet(node, href, parseRules(text)));
    const others = [];
    for (let i = 0; i < injected.length; i += 2) others.push({user: injected[i + 1] === 'user', rules: parseRules(injected[i])});
    sheetCache = {signature, sheets, injected: others};
  }
  // The elements may be new objects' owners: the sheets keep the nodes of this walk.
  sheetCache.sheets.forEach((sheet, i) => { sheet.ownerNode = sources[i][0]; });
  return sheetCache;
}
// Cascade layers, lowest first: user, author, inline, author !important, user !important.
function computedDeclarations(element) {
  const {sheets, injected} = styleSheets();
  const found = [];
  let order = 0;
  const collect = (rules, user) => {
    for (const rule of rules) {
      let best = -1;
      for (const chain of rule.chains) if (matchChain(element._id, chain)) best = Math.max(best, specificity(chain));
      order++;
      if (best < 0) continue;
      for (const declaration of rule.declarations) {
        const layer = declaration.important ? (user ? 4 : 3) : (user ? 0 : 1);
        found.push({declaration, layer, best, order});
      }
    }
  };
  for (const sheet of sheets) collect(sheet._rules, false);
  for (const sheet of injected) collect(sheet.rules, sheet.user);
  for (const declaration of parseDeclarations(element.getAttribute('style') || '')) {
    found.push({declaration, layer: declaration.important ? 3.5 : 2, best: 0, order: ++order});
  }
  found.sort((a, b) => a.layer - b.layer || a.best - b.best || a.order - b.order);
  const values = new Map();
  for (const {declaration} of found) values.set(declaration.name, declaration.value);
  return [...values].map(([name, value]) => ({name, value}));
}
function getComputedStyle(element) {
  if (!(element instanceof Element)) throw new TypeError("Failed to execute 'getComputedStyle' on 'Window': parameter 1 is not of type 'Element'.");
  return new CSSStyleDeclaration(computedDeclarations(element));
}
// An element's style property: its style attribute, read and written as properties.
function inlineStyle(element) {
  const read = () => new Map(parseDeclarations(element.getAttribute('style') || '').map((d) => [d.name, d.value]));
  const write = (values) => element.setAttribute('style', [...values].map(([name, value]) => `${name}: ${value};`).join(' '));
  const methods = {
    getPropertyValue: (name) => read().get(String(name).toLowerCase()) || '',
    setProperty: (name, value) => { const values = read(); if (value === null || value === '') values.delete(String(name).toLowerCase()); else values.set(String(name).toLowerCase(), String(value)); write(values); },
    removeProperty: (name) => { const values = read(); const old = values.get(String(name).toLowerCase()) || ''; values.delete(String(name).toLowerCase()); write(values); return old; },
  };
  return new Proxy({}, {
    get(target, key) {
      if (typeof key !== 'string') return undefined;
      if (key in methods) return methods[key];
      if (key === 'cssText') return element.getAttribute('style') || '';
      return read().get(hyphenate(key)) || '';
    },
    set(target, key, value) {
      if (typeof key !== 'string') return false;
      if (key === 'cssText') element.setAttribute('style', String(value));
      else methods.setProperty(hyphenate(key), value);
      return true;
    },
  });
}

// Draggable regions: elements whose computed style has app-region (or -webkit-app-region) drag
// or no-drag. Without layout, a region's rectangle is what the same style gives as left, top,
// width and height in pixels. Worked out once per task, after the changes that may move them.
let lastRegions = '[]';
let regionsPending = false;
function scheduleDraggableRegions() {
  if (regionsPending) return;
  regionsPending = true;
  queueMicrotask(() => { regionsPending = false; reportDraggableRegions(); });
}
function documentMentionsRegions() {
  const {sheets, injected} = styleSheets();
  const has = (rules) => rules.some((rule) => rule.declarations.some((d) => d.name.endsWith('app-region')));
  if (sheets.some((sheet) => has(sheet._rules)) || injected.some((sheet) => has(sheet.rules))) return true;
  for (const id of tree.elements(DOCUMENT_ID)) if (/app-region/i.test(tree.attr(id, 'style') || '')) return true;
  return false;
}
function reportDraggableRegions() {
  const regions = [];
  if (documentMentionsRegions()) {
    forEachElement(currentDocument, (element) => {
      const style = new Map(computedDeclarations(element).map(({name, value}) => [name, value.toLowerCase()]));
      const region = style.get('app-region') || style.get('-webkit-app-region');
      if (region !== 'drag' && region !== 'no-drag') return;
      const px = (name) => parseInt(style.get(name) || '0', 10) || 0;
      regions.push(region === 'drag' ? 1 : 0, px('left'), px('top'), px('width'), px('height'));
    });
  }
  const text = JSON.stringify(regions);
  if (text === lastRegions) return;
  lastRegions = text;
  native.draggableRegions(regions);
}

// Find in page: the text of the body, without scripts and style sheets.
let findSession = null;
function visibleText(node) {
  if (node.nodeType === 3) return node.data;
  if (node.nodeType === 1 && (node.localName === 'script' || node.localName === 'style')) return '';
  let text = '';
  for (const child of node.childNodes) text += visibleText(child);
  return text;
}
function countMatches(text, search, matchCase) {
  const haystack = matchCase ? text : text.toLowerCase();
  const needle = matchCase ? search : search.toLowerCase();
  let count = 0;
  for (let at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, at + needle.length)) count++;
  return count;
}

const KEY_NAMES = {8: 'Backspace', 9: 'Tab', 13: 'Enter', 16: 'Shift', 17: 'Control', 18: 'Alt', 27: 'Escape', 32: ' ', 33: 'PageUp', 34: 'PageDown', 35: 'End', 36: 'Home', 37: 'ArrowLeft', 38: 'ArrowUp', 39: 'ArrowRight', 40: 'ArrowDown', 45: 'Insert', 46: 'Delete'};
for (let i = 1; i <= 12; i++) KEY_NAMES[111 + i] = 'F' + i;
// What the left button went down on, until it comes up.
let pressedTarget = null;
function inputTarget() { return currentDocument.activeElement || currentDocument.body || currentDocument; }

const properties = {
  window: global, self: global, document: currentDocument, console, history,
  navigator: {userAgent: native.userAgent(), language: 'en-US', languages: ['en-US'], onLine: true, platform: 'Win32', cookieEnabled: false, keyboard, mediaDevices, permissions, setAppBadge, clearAppBadge,
              userActivation: {get isActive() { return userActivation; }, get hasBeenActive() { return stickyActivation || userActivation; }}},
  name: native.frameName(),
  CSSStyleDeclaration, CSSStyleSheet, Node, Element, HTMLElement, Text, Comment, Document, DocumentFragment, EventTarget, Event, CustomEvent, MessageEvent, MouseEvent, ErrorEvent, KeyboardEvent, WheelEvent, DOMException, MessagePort, MessageChannel, MediaStream, MediaStreamTrack,
  setTimeout: (callback, delay = 0, ...args) => addTimer(callback, delay, args, false),
  setInterval: (callback, delay = 0, ...args) => addTimer(callback, delay, args, true),
  clearTimeout: (id) => { timers.delete(id); },
  clearInterval: (id) => { timers.delete(id); },
  requestAnimationFrame: (callback) => addTimer(() => callback(Date.now()), 16, [], false),
  cancelAnimationFrame: (id) => { timers.delete(id); },
  queueMicrotask: (callback) => { Promise.resolve().then(() => callback()).catch((error) => reportError(error, documentUrl, 0)); },
  structuredClone,
  postMessage: (message, options, transfer) => postToThisWindow(message, options, transfer),
  alert: (message = '') => { native.dialog(0, String(message), ''); },
  print: () => { native.print(); },
  confirm: (message = '') => native.dialog(1, String(message), '') === true,
  prompt: (message = '', value = '') => { const answer = native.dialog(2, String(message), String(value)); return typeof answer === 'string' ? answer : null; },
  close: () => native.close(),
  open: (url, target, features) => openWindow(url, target, features),
  focus: () => native.activate(incumbentActivation()),
  blur: () => {},
  getComputedStyle,
};
// Called unqualified from page scripts, where `this` is not the window.
for (const name of ['addEventListener', 'removeEventListener', 'dispatchEvent'])
  properties[name] = EventTarget.prototype[name].bind(global);
for (const [key, value] of Object.entries(properties)) {
  Object.defineProperty(global, key, {value, writable: true, configurable: true, enumerable: false});
}
// Setting window.location navigates, as setting its href does.
Object.defineProperty(global, 'location', {get() { return location; }, set(url) { location.href = url; }, configurable: true});
for (const key of ['top', 'parent', 'frameElement']) {
  Object.defineProperty(global, key, {get() { return windowValue(native.relative(key)); }, configurable: true});
}
// The window is its own list of frames, as in a browser: window[i] is the window of its i-th
// frame (the engine answers indices on the global itself) and `length` counts them. A page may
// replace either with a value of its own (`var length = ...` in a page script, say).
for (const [key, read] of [['frames', () => global], ['length', () => native.relative('length')]]) {
  Object.defineProperty(global, key, {
    get: read,
    set(value) { Object.defineProperty(global, key, {value, writable: true, configurable: true, enumerable: true}); },
    configurable: true,
  });
}
// A page may cut its opener link for itself (window.opener = null).
let openerOverride = null;
Object.defineProperty(global, 'opener', {
  get() { return openerOverride ? openerOverride.value : remoteWindow(native.openerId()); },
  set(value) { openerOverride = {value}; },
  configurable: true,
});

// The user's input (keys, wheels, clicks) on a node reaches its listeners in every world, this
// world's first; each world gets an event object of its own, made from `init` (plain values, sent
// as JSON so that no object crosses). A listener of another world may cancel it.
const SHARED_EVENT_CLASSES = {Event, KeyboardEvent, WheelEvent, MouseEvent};
function dispatchInEveryWorld(target, event, init) {
  dispatch(target, event);
  const id = target === windowTarget ? 0 : target._id;
  const kind = event instanceof KeyboardEvent ? 'KeyboardEvent' : event instanceof WheelEvent ? 'WheelEvent' :
      event instanceof MouseEvent ? 'MouseEvent' : 'Event';
  if (tree.shareNodeEvent(id, kind, event.type, JSON.stringify(init)) && event.cancelable) event.defaultPrevented = true;
}
// The engine's events of the document reach every world's listeners, this world's first. True
// when a listener cancelled the event.
const DOCUMENT_TARGET = 0;
const WINDOW_TARGET = 1;
function fireDocumentEvent(type, bubbles) {
  dispatch(currentDocument, new Event(type, {bubbles}));
  if (isMainWorld) tree.shareEvent(DOCUMENT_TARGET, type, bubbles, false);
}
function fireWindowEvent(type, cancelable = false) {
  const event = new Event(type, {cancelable});
  if (type === 'beforeunload') event.returnValue = '';
  dispatch(windowTarget, event);
  if (type === 'unload') timers.clear();
  const cancelled = event.defaultPrevented ||
      (type === 'beforeunload' && event.returnValue !== '' && event.returnValue !== undefined && event.returnValue !== null);
  const cancelledElsewhere = isMainWorld && tree.shareEvent(WINDOW_TARGET, type, false, cancelable);
  return cancelled || cancelledElsewhere;
}

// The hooks the render frame calls.
return {
  // Frames, then scripts in document order; then DOMContentLoaded.
  // An element the parser appended that asks something of the engine.
  parserInserted(id) {
    const element = wrap(id);
    if (isFrameOwner(element)) attachFrame(element);
    else if (element.localName === 'title') updateTitle();
    else if (element.localName === 'script') runParserScript(element);
    else if (isStyleSheetLink(element)) loadStyleSheet(element);
  },
  // The embedder inserted or removed a style sheet.
  styleSheetsChanged() { reportDraggableRegions(); },
  // The parser is done: deferred scripts in order, DOMContentLoaded, then the async ones.
  finishParsing() {
    updateTitle();
    tree.setReadyState('interactive');
    fireDocumentEvent('readystatechange', false);
    for (const script of deferredScripts.splice(0)) if (connected(script)) runScriptElement(script);
    fireDocumentEvent('DOMContentLoaded', true);
    for (const script of asyncScripts.splice(0)) if (connected(script)) runScriptElement(script);
    reportDraggableRegions();
    if (currentDocument.body && currentDocument.body.hasChildNodes()) native.meaningfulLayout(0);
    native.meaningfulLayout(1);
    const icons = currentDocument.querySelectorAll('link[rel]').filter((link) => link.getAttribute('rel').toLowerCase().split(/\s+/).includes('icon'));
    return icons.map((link) => link.href);
  },
  load() {
    tree.setReadyState('complete');
    fireDocumentEvent('readystatechange', false);
    fireWindowEvent('load');
    fireWindowEvent('pageshow');
    native.meaningfulLayout(2);
  },
  beforeUnload() { return !fireWindowEvent('beforeunload', true); },
  unload() {
    fireWindowEvent('pagehide');
    fireWindowEvent('unload');
  },
  setHidden(hidden) {
    fireDocumentEvent('visibilitychange', false);
    fireWindowEvent(hidden ? 'blur' : 'focus');
  },
  // An engine event the main world fired, in this (isolated) world; true when cancelled here.
  sharedEvent(target, type, bubbles, cancelable) {
    if (target === DOCUMENT_TARGET) { dispatch(currentDocument, new Event(type, {bubbles})); return false; }
    return fireWindowEvent(type, cancelable);
  },
  // Input another world dispatched on node `id` (0: the window); true when cancelled here.
  sharedNodeEvent(id, kind, type, init) {
    const target = id === 0 ? windowTarget : wrap(id);
    if (!target) return false;
    const event = new (SHARED_EVENT_CLASSES[kind] || Event)(type, JSON.parse(init));
    dispatch(target, event);
    return event.defaultPrevented;
  },
  // A change another world made to the tree: the main world follows it as its own.
  treeChanged(kind, id, name) {
    const node = wrap(id);
    if (!node) return;
    if (kind === 0) nodeInserted(node);
    else if (kind === 1) nodeRemoved(node);
    else attributeChanged(node, String(name).toLowerCase());
  },
  fireTimer,
  reportError,
  receiveFrameMessage(data, origin, sourceRoutingId, ports) {
    dispatch(windowTarget, new MessageEvent('message', {data, origin, source: crossOriginWindow(sourceRoutingId), ports}));
  },
  receiveWindowMessage(data, origin, sourceId, ports) {
    dispatch(windowTarget, new MessageEvent('message', {data, origin, source: remoteWindow(sourceId), ports}));
  },
  describe: stringify,
  windowValue,
  frameElementOf(routingId) {
    let found = null;
    for (const id of tree.elements(DOCUMENT_ID)) if (tree.frame(id) === routingId) found = wrap(id);
    return found;
  },
  fullscreenChanged,
  pointerLockResult,
  pointerLockLost,
  userActivated() { stickyActivation = true; },
  keyboardLockResult,
  mediaAccessResult,
  fileChooserResult,
  dispatchKey(type, modifiers, keyCode, text) {
    const eventType = type === 7 || type === 8 ? 'keydown' : type === 9 ? 'keyup' : type === 10 ? 'keypress' : null;
    if (!eventType) return false;
    const key = text && text >= ' ' ? text : (KEY_NAMES[keyCode] || 'Unidentified');
    const event = new KeyboardEvent(eventType, {bubbles: true, cancelable: true, key, keyCode,
        shiftKey: !!(modifiers & 1), ctrlKey: !!(modifiers & 2), altKey: !!(modifiers & 4), metaKey: !!(modifiers & 8), repeat: !!(modifiers & 32)});
    userActivation = eventType !== 'keyup' && key !== 'Escape';
    stickyActivation = stickyActivation || userActivation;
    try { dispatchInEveryWorld(inputTarget(), event, {bubbles: true, cancelable: true, key, keyCode, shiftKey: event.shiftKey, ctrlKey: event.ctrlKey, altKey: event.altKey, metaKey: event.metaKey, repeat: event.repeat}); } finally { userActivation = false; }
    return event.defaultPrevented;
  },
  dispatchMouse(type, button, x, y, modifiers, clickCount) {
    // Without layout there is nothing to hit-test: the focused element, else the body, is under
    // the pointer.
    const eventType = ['mousedown', 'mouseup', 'mousemove', 'mouseover', 'mouseout', 'contextmenu'][type];
    if (!eventType) return false;
    const pressed = eventType === 'mousedown' || eventType === 'mouseup';
    const init = {bubbles: true, cancelable: eventType !== 'mouseout', button: button < 0 ? 0 : button,
        buttons: (modifiers & 64 ? 1 : 0) | (modifiers & 256 ? 2 : 0) | (modifiers & 128 ? 4 : 0), detail: pressed ? clickCount : 0, clientX: x, clientY: y,
        shiftKey: !!(modifiers & 1), ctrlKey: !!(modifiers & 2), altKey: !!(modifiers & 4), metaKey: !!(modifiers & 8)};
    const target = inputTarget();
    const event = new MouseEvent(eventType, init);
    userActivation = pressed;
    stickyActivation = stickyActivation || pressed;
    try {
      dispatchInEveryWorld(target, event, init);
      // A left button released over what it pressed clicks it.
      if (eventType === 'mouseup' && button === 0 && pressedTarget === target)
        dispatchInEveryWorld(target, new MouseEvent('click', init), init);
    } finally { userActivation = false; }
    pressedTarget = eventType === 'mousedown' && button === 0 ? target : null;
    return event.defaultPrevented;
  },
  dispatchWheel(modifiers, deltaX, deltaY) {
    // The engine's wheel deltas point where the content moves; the page's, where it scrolls.
    const event = new WheelEvent('wheel', {bubbles: true, cancelable: true, deltaX: -deltaX, deltaY: -deltaY,
        shiftKey: !!(modifiers & 1), ctrlKey: !!(modifiers & 2), altKey: !!(modifiers & 4), metaKey: !!(modifiers & 8)});
    dispatchInEveryWorld(inputTarget(), event, {bubbles: true, cancelable: true, deltaX: event.deltaX, deltaY: event.deltaY, shiftKey: event.shiftKey, ctrlKey: event.ctrlKey, altKey: event.altKey, metaKey: event.metaKey});
    return event.defaultPrevented;
  },
  find(text, forward, matchCase, newSession) {
    const count = countMatches(visibleText(currentDocument.body || currentDocument), text, matchCase);
    const same = findSession && findSession.text === text && findSession.matchCase === matchCase;
    let active = 0;
    if (count > 0) {
      if (newSession || !same || findSession.active === 0) active = forward ? 1 : count;
      else active = forward ? findSession.active % count + 1 : (findSession.active + count - 2) % count + 1;
    }
    findSession = {text, matchCase, active};
    return [count, active];
  },
  stopFinding() { findSession = null; },
  reportRejection(reason, promise) {
    const event = new Event('unhandledrejection', {cancelable: true});
    event.reason = reason;
    event.promise = promise;
    dispatch(windowTarget, event);
    if (!event.defaultPrevented)
      native.log(3, 'Uncaught (in promise) ' + (reason instanceof Error ? String(reason) : stringify(reason)), 0, documentUrl);
  },
  // A script's completion value, awaited when it is a promise, as JSON.
  settle(result, done) {
    Promise.resolve(result).then(
        (value) => { let json; try { json = JSON.stringify(value); } catch (e) { json = undefined; } done(true, json === undefined ? 'null' : json); },
        (error) => done(false, stringify(error)));
  },
};
})
)JS";

}  // namespace renderer
