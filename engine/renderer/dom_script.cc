#include "engine/renderer/dom_script.h"

namespace renderer {

const char kDomScript[] = R"JS(
(function (native, tree, documentUrl, worldId, events) {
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

// The events, DOMException and abort signals every global shares (event_script.h).
const {
  DOMException, Event, CustomEvent, MessageEvent, ErrorEvent, PromiseRejectionEvent, EventTarget, AbortSignal, AbortController,
  NONE, CAPTURING_PHASE, AT_TARGET, BUBBLING_PHASE,
  defineConstants, domError, hierarchyError, illegalConstructor, notA, needArguments, domString,
  eventOf, eventInit, cancel, uninitializedEvent, makeEventTarget, listenersOf, dispatch, signalAbort,
  MessagePort, MessageChannel, structuredClone, cloneHere, portRefusal,
} = events;

class UIEvent extends Event {
  constructor(type, init = {}) { super(type, init); this.view = init.view || null; this.detail = init.detail || 0; }
}
class FocusEvent extends UIEvent {
  constructor(type, init = {}) { super(type, init); this.relatedTarget = init.relatedTarget || null; }
}
class MouseEvent extends UIEvent {
  constructor(type, init = {}) {
    super(type, init);
    this.button = init.button || 0; this.buttons = init.buttons || 0;
    this.clientX = init.clientX || 0; this.clientY = init.clientY || 0; this.screenX = init.screenX || 0; this.screenY = init.screenY || 0;
    this.ctrlKey = !!init.ctrlKey; this.shiftKey = !!init.shiftKey; this.altKey = !!init.altKey; this.metaKey = !!init.metaKey;
    this.relatedTarget = init.relatedTarget || null;
  }
}
class KeyboardEvent extends UIEvent {
  constructor(type, init = {}) {
    super(type, init);
    this.key = init.key || ''; this.code = init.code || ''; this.keyCode = init.keyCode || 0; this.which = this.keyCode;
    this.ctrlKey = !!init.ctrlKey; this.shiftKey = !!init.shiftKey; this.altKey = !!init.altKey; this.metaKey = !!init.metaKey; this.repeat = !!init.repeat;
  }
}
class WheelEvent extends MouseEvent {
  constructor(type, init = {}) {
    super(type, init);
    this.deltaX = init.deltaX || 0; this.deltaY = init.deltaY || 0; this.deltaZ = init.deltaZ || 0; this.deltaMode = init.deltaMode || 0;
  }
}
// beforeunload: a listener that sets a text in returnValue asks to keep the page.
class BeforeUnloadEvent extends Event {
  constructor(type, init) { super(type, init); eventOf(this).returnText = ''; }
  get returnValue() { return eventOf(this).returnText; }
  set returnValue(value) { eventOf(this).returnText = value === null || value === undefined ? '' : String(value); }
}
// The interfaces document.createEvent() knows, by the names it takes (in ASCII lower case).
const CREATE_EVENT_INTERFACES = {
  event: Event, events: Event, htmlevents: Event, svgevents: Event, customevent: CustomEvent,
  messageevent: MessageEvent, uievent: UIEvent, uievents: UIEvent, focusevent: FocusEvent,
  mouseevent: MouseEvent, mouseevents: MouseEvent, keyboardevent: KeyboardEvent, errorevent: ErrorEvent,
  beforeunloadevent: BeforeUnloadEvent, wheelevent: WheelEvent,
};

// `muted`: the error of another origin's script, of which the page learns only "Script error.".
function reportError(error, source, line, muted = false) {
  if (muted) {
    const event = new ErrorEvent('error', {cancelable: true, message: 'Script error.', filename: '', lineno: 0, error: null});
    dispatch(windowTarget, event);
    if (!event.defaultPrevented) native.log(3, 'Script error.', 0, '');
    return;
  }
  const message = 'Uncaught ' + (error instanceof Error ? String(error) : stringify(error));
  const event = new ErrorEvent('error', {cancelable: true, message, filename: source || '', lineno: line || 0, error});
  dispatch(windowTarget, event);
  if (!event.defaultPrevented) native.log(3, message, line || 0, source || '');
}

// Nodes.
const HTML_NS = 'http://www.w3.org/1999/xhtml';
const SVG_NS = 'http://www.w3.org/2000/svg';
const MATHML_NS = 'http://www.w3.org/1998/Math/MathML';
const XML_NS = 'http://www.w3.org/XML/1998/namespace';
const XMLNS_NS = 'http://www.w3.org/2000/xmlns/';
const ELEMENT_NODE = 1, ATTRIBUTE_NODE = 2, TEXT_NODE = 3, CDATA_SECTION_NODE = 4, PROCESSING_INSTRUCTION_NODE = 7,
    COMMENT_NODE = 8, DOCUMENT_NODE = 9, DOCUMENT_TYPE_NODE = 10, DOCUMENT_FRAGMENT_NODE = 11;
const VOID = new Set(['area', 'base', 'br', 'col', 'embed', 'hr', 'img', 'input', 'link', 'meta', 'source', 'track', 'wbr']);
function escapeText(text) { return text.replace(/&/g, '&amp;').replace(/\u00a0/g, '&nbsp;').replace(/</g, '&lt;').replace(/>/g, '&gt;'); }
function escapeAttribute(text) { return text.replace(/&/g, '&amp;').replace(/\u00a0/g, '&nbsp;').replace(/"/g, '&quot;'); }

// Names as XML writes them: what createElement(), setAttribute() and the NS methods take.
const NAME_START = ':A-Z_a-z\\u00C0-\\u00D6\\u00D8-\\u00F6\\u00F8-\\u02FF\\u0370-\\u037D\\u037F-\\u1FFF\\u200C-\\u200D\\u2070-\\u218F\\u2C00-\\u2FEF\\u3001-\\uD7FF\\uF900-\\uFDCF\\uFDF0-\\uFFFD\\u{10000}-\\u{EFFFF}';
const NAME_CHAR = NAME_START + '\\-.0-9\\u00B7\\u0300-\\u036F\\u203F-\\u2040';
const XML_NAME = new RegExp(`^[${NAME_START}][${NAME_CHAR}]*$`, 'u');
const NC_NAME = `[${NAME_START.slice(1)}][${NAME_CHAR.slice(1)}]*`;
const XML_QNAME = new RegExp(`^(?:${NC_NAME}:)?${NC_NAME}$`, 'u');
const PLAIN_NAME = /^[A-Za-z_][A-Za-z0-9_.-]*$/;
function checkName(name) {
  if (!PLAIN_NAME.test(name) && !XML_NAME.test(name)) throw domError('InvalidCharacterError', `'${name}' is not a valid name.`);
}
// The namespace, prefix and local name of a qualified name in a namespace, as the NS methods
// take them.
function validateAndExtract(namespace, qualifiedName) {
  const ns = namespace === null || namespace === undefined || namespace === '' ? null : String(namespace);
  const name = domString(qualifiedName);
  checkName(name);
  if (!XML_QNAME.test(name)) throw domError('InvalidCharacterError', `'${name}' is not a valid qualified name.`);
  const colon = name.indexOf(':');
  const prefix = colon >= 0 ? name.slice(0, colon) : null;
  const localName = colon >= 0 ? name.slice(colon + 1) : name;
  const fail = () => { throw domError('NamespaceError', `'${name}' may not be in the namespace '${ns}'.`); };
  if (prefix !== null && ns === null) fail();
  if (prefix === 'xml' && ns !== XML_NS) fail();
  if ((name === 'xmlns' || prefix === 'xmlns') !== (ns === XMLNS_NS)) fail();
  return {ns, prefix, localName};
}
// ASCII case only: other letters keep theirs.
const NON_ASCII = /[^\x00-\x7f]/;
function asciiLower(text) { return NON_ASCII.test(text) ? text.replace(/[A-Z]+/g, (c) => c.toLowerCase()) : text.toLowerCase(); }
function asciiUpper(text) { return NON_ASCII.test(text) ? text.replace(/[a-z]+/g, (c) => c.toUpperCase()) : text.toUpperCase(); }
function nsOrNull(text) { return text === '' ? null : text; }

// This world's object for each node of the document, by id: made on first sight, kept while the
// document lives, so that a node is the same object each time a script of this world meets it.
const wrappers = [];
const NODE_ID = Symbol('node id');
// Set while a wrapper is made for a node that exists: the constructors take it instead of making
// a node.
let wrappingId = 0;
// An element whose class has the method named attributeChangedSymbol (<img>, whose class the
// web interfaces define: defineElementClass below) hears the attributes this world's scripts set
// or remove.
const attributeChangedSymbol = Symbol('attributeChanged');
function wrap(id) {
  if (!id) return null;
  const known = wrappers[id];
  if (known) return known;
  return wrapNew(id, wrapperClass(id));
}
// The wrapper of a node this world has not wrapped yet, of the class its kind has.
function wrapNew(id, NodeClass) {
  if (!id || !NodeClass) return null;
  wrappingId = id;
  try {
    return new NodeClass();
  } finally {
    wrappingId = 0;
  }
}
function wrapperClass(id) {
  switch (tree.type(id)) {
    case ELEMENT_NODE: return elementClass(tree.ns(id), tree.name(id));
    case TEXT_NODE: return Text;
    case CDATA_SECTION_NODE: return CDATASection;
    case PROCESSING_INSTRUCTION_NODE: return ProcessingInstruction;
    case COMMENT_NODE: return Comment;
    case DOCUMENT_NODE: return tree.isHtml(id) ? Document : XMLDocument;
    case DOCUMENT_TYPE_NODE: return DocumentType;
    case DOCUMENT_FRAGMENT_NODE: return DocumentFragment;
    default: return null;
  }
}
function wrapAll(ids) { return ids.map(wrap); }
// The node's id, for an argument that must be a node (null/undefined too when `nullable`).
function nodeArgument(value, method, on, index, nullable = false) {
  if (nullable && (value === null || value === undefined)) return null;
  if (!(value instanceof Node)) {
    refuseForeignNode(value, method);
    throw notA(method, on, index, 'Node');
  }
  return value;
}
// A node of another frame's document (reached through a frame of this origin) lives in that
// frame's tree, which this document's nodes cannot join: it is refused rather than taken for a
// string.
function refuseForeignNode(value, method) {
  if (value !== null && typeof value === 'object' && Object.getOwnPropertySymbols(value).some((key) => key.description === 'node id'))
    throw domError('NotSupportedError', `Failed to execute '${method}': The node belongs to another frame's document.`);
}
function isForeignNode(value) {
  return value !== null && typeof value === 'object' && !(value instanceof Node) &&
      Object.getOwnPropertySymbols(value).some((key) => key.description === 'node id');
}
// importNode() of another frame's node: a copy made in `document` from what the node shows of
// itself through its own frame's members, since the nodes of that frame's tree cannot join this
// one (adoptNode() and the insertions still refuse them).
function importForeignNode(document, node, deep) {
  const own = (method, ...args) => Reflect.apply(Document.prototype[method], document, args);
  const copyChildren = (from, to) => {
    for (const child of from.childNodes) to.appendChild(importForeignNode(document, child, true));
  };
  switch (node.nodeType) {
    case ELEMENT_NODE: {
      const copy = own('createElementNS', node.namespaceURI, node.prefix === null ? node.localName : `${node.prefix}:${node.localName}`);
      for (const attr of node.attributes) copy.setAttributeNS(attr.namespaceURI, attr.name, attr.value);
      if (deep) {
        copyChildren(node, copy);
        if (node.namespaceURI === HTML_NS && node.localName === 'template') copyChildren(node.content, copy.content);
      }
      return copy;
    }
    case ATTRIBUTE_NODE: {
      const attr = own('createAttributeNS', node.namespaceURI, node.name);
      attr.value = node.value;
      return attr;
    }
    case TEXT_NODE: return own('createTextNode', node.data);
    case CDATA_SECTION_NODE: return own('adoptNode', document.implementation.createDocument(null, null).createCDATASection(node.data));
    case COMMENT_NODE: return own('createComment', node.data);
    case PROCESSING_INSTRUCTION_NODE: return own('createProcessingInstruction', node.target, node.data);
    case DOCUMENT_TYPE_NODE: return document.implementation.createDocumentType(node.name, node.publicId, node.systemId);
    case DOCUMENT_FRAGMENT_NODE: {
      const fragment = own('createDocumentFragment');
      if (deep) copyChildren(node, fragment);
      return fragment;
    }
    default:
      throw domError('NotSupportedError', "Failed to execute 'importNode' on 'Document': The node provided is a document, which may not be imported.");
  }
}
function isCharacterData(type) { return type === TEXT_NODE || type === CDATA_SECTION_NODE || type === COMMENT_NODE || type === PROCESSING_INSTRUCTION_NODE; }
function elementChildren(id) { return tree.children(id).filter((child) => tree.type(child) === ELEMENT_NODE); }

// Lists: a NodeList or HTMLCollection reads its items through `compute` (ids), worked out again
// only when the tree has changed; a static list keeps the items it was made with.
const listState = new WeakMap();
function listItems(list) {
  const state = listState.get(list);
  if (!state) throw new TypeError('Illegal invocation');
  if (state.compute) {
    const version = tree.version();
    if (version !== state.version) { state.ids = state.compute(); state.version = version; }
  }
  return state.ids;
}
const ARRAY_INDEX = /^(0|[1-9][0-9]*)$/;
function isIndex(key) { return typeof key === 'string' && ARRAY_INDEX.test(key) && Number(key) < 4294967295; }
// `ids`, for a static list, are its items: their wrappers are made as a script reads them.
function makeLiveList(prototype, compute, named, ids = []) {
  const target = Object.create(prototype);
  let proxy = null;
  const item = (key) => { const ids = listItems(proxy); const index = Number(key); return index < ids.length ? wrap(ids[index]) : undefined; };
  const namedItem = (key) => (named && typeof key === 'string' && !(key in target) ? namedElement(listItems(proxy), key) : null);
  proxy = new Proxy(target, {
    get(t, key, receiver) {
      if (isIndex(key)) return item(key);
      const found = namedItem(key);
      return found || Reflect.get(t, key, receiver);
    },
    has(t, key) { return isIndex(key) ? Number(key) < listItems(proxy).length : (namedItem(key) !== null || Reflect.has(t, key)); },
    ownKeys(t) {
      const ids = listItems(proxy);
      const keys = ids.map((_, i) => String(i));
      if (named) for (const name of collectionNames(ids)) if (!keys.includes(name)) keys.push(name);
      return keys.concat(Reflect.ownKeys(t));
    },
    getOwnPropertyDescriptor(t, key) {
      if (isIndex(key)) { const value = item(key); return value === undefined ? undefined : {value, writable: false, enumerable: true, configurable: true}; }
      const found = namedItem(key);
      if (found) return {value: found, writable: false, enumerable: false, configurable: true};
      return Reflect.getOwnPropertyDescriptor(t, key);
    },
    set(t, key, value, receiver) { if (isIndex(key)) return false; return Reflect.set(t, key, value, receiver); },
    defineProperty(t, key, descriptor) { if (isIndex(key)) return false; return Reflect.defineProperty(t, key, descriptor); },
    deleteProperty(t, key) { if (isIndex(key)) return !(Number(key) < listItems(proxy).length); return Reflect.deleteProperty(t, key); },
  });
  listState.set(proxy, {compute, version: -1, ids});
  return proxy;
}
function makeStaticList(prototype, ids) { return makeLiveList(prototype, null, false, ids); }
function namedElement(ids, name) {
  if (name === '') return null;
  for (const id of ids) if (tree.attr(id, 'id') === name) return wrap(id);
  for (const id of ids) if (tree.ns(id) === HTML_NS && tree.attr(id, 'name') === name) return wrap(id);
  return null;
}
function collectionNames(ids) {
  const names = [];
  for (const id of ids) {
    const value = tree.attr(id, 'id');
    if (value && !names.includes(value)) names.push(value);
    const name = tree.ns(id) === HTML_NS ? tree.attr(id, 'name') : null;
    if (name && !names.includes(name)) names.push(name);
  }
  return names;
}
class NodeList {
  constructor() { throw illegalConstructor(); }
  get length() { return listItems(this).length; }
  item(index) { const ids = listItems(this); const i = Number(index) >>> 0; return i < ids.length ? wrap(ids[i]) : null; }
}
for (const name of ['forEach', 'keys', 'values', 'entries']) Object.defineProperty(NodeList.prototype, name, {value: Array.prototype[name], writable: true, configurable: true});
Object.defineProperty(NodeList.prototype, Symbol.iterator, {value: Array.prototype.values, writable: true, configurable: true});
class HTMLCollection {
  constructor() { throw illegalConstructor(); }
  get length() { return listItems(this).length; }
  item(index) { const ids = listItems(this); const i = Number(index) >>> 0; return i < ids.length ? wrap(ids[i]) : null; }
  namedItem(name) { return namedElement(listItems(this), domString(name)); }
}
Object.defineProperty(HTMLCollection.prototype, Symbol.iterator, {value: Array.prototype.values, writable: true, configurable: true});
// The elements below `root` (in tree order) that pass `test`.
function descendantElements(rootId, test) {
  return () => tree.elements(rootId).filter((id) => id !== rootId && test(id));
}
function elementsByTagName(root, qualifiedName) {
  const name = domString(qualifiedName);
  if (name === '*') return makeLiveList(HTMLCollection.prototype, descendantElements(root[NODE_ID], () => true), true);
  const lower = asciiLower(name);
  return makeLiveList(HTMLCollection.prototype, descendantElements(root[NODE_ID], (id) => {
    const qualified = qualifiedNameOf(id);
    return tree.ns(id) === HTML_NS && tree.isHtml(id) ? qualified === lower : qualified === name;
  }), true);
}
function elementsByTagNameNS(root, namespace, localName) {
  const ns = namespace === null || namespace === undefined || namespace === '' ? '' : String(namespace);
  const local = domString(localName);
  return makeLiveList(HTMLCollection.prototype, descendantElements(root[NODE_ID], (id) =>
    (ns === '*' || tree.ns(id) === ns) && (local === '*' || tree.name(id) === local)), true);
}
const ASCII_WHITESPACE = /[\t\n\f\r ]+/;
function splitTokens(text) { return text.split(ASCII_WHITESPACE).filter(Boolean); }
function elementsByClassName(root, classNames) {
  const wanted = [...new Set(splitTokens(domString(classNames)))];
  return makeLiveList(HTMLCollection.prototype, descendantElements(root[NODE_ID], (id) => {
    if (wanted.length === 0) return false;
    const classes = splitTokens(tree.attr(id, 'class') || '');
    return wanted.every((name) => classes.includes(name));
  }), true);
}
function qualifiedNameOf(id) { const prefix = tree.prefix(id); return prefix ? prefix + ':' + tree.name(id) : tree.name(id); }

// The mutation algorithms: the tree checks and makes them (NodeTree::CheckInsertion); the main
// world follows what the frame's document gains and loses (frames, scripts, the title).
const INSERT_OUTCOME = 3, LEFT_DOCUMENT = 4, PARENT_CONNECTED = 8;
function insertionError(code, method) {
  if (code === 2 && method === 'replaceChild') return domError('NotFoundError', "Failed to execute 'replaceChild' on 'Node': The node to be replaced is not a child of this node.");
  if (code === 2) return domError('NotFoundError', `Failed to execute '${method}' on 'Node': The node before which the new node is to be inserted is not a child of this node.`);
  return hierarchyError(`Failed to execute '${method}' on 'Node': The new child may not be inserted there.`);
}
function ensurePreInsertionValidity(node, parent, child, method) {
  const code = tree.checkInsert(parent[NODE_ID], node[NODE_ID], child ? child[NODE_ID] : 0, false);
  if (code) throw insertionError(code, method);
}
// `quiet`: the caller tells the change's mutation record itself.
function preInsert(node, parent, child, method, quiet = false) {
  if (liveIterators.size && tree.parent(node[NODE_ID])) iteratorsBeforeRemoval(node[NODE_ID]);
  const inserted = isMainWorld && node instanceof DocumentFragment ? tree.children(node[NODE_ID]) : null;
  const result = tree.preInsert(parent[NODE_ID], node[NODE_ID], child ? child[NODE_ID] : 0, quiet);
  if (result & INSERT_OUTCOME) throw insertionError(result & INSERT_OUTCOME, method);
  followInsertion(inserted || [node[NODE_ID]], result, [node]);
  return node;
}
function followInsertion(inserted, result, removed) {
  if (!isMainWorld) return;
  if (result & LEFT_DOCUMENT) for (const node of removed) nodeRemoved(node);
  if (result & PARENT_CONNECTED) for (const id of inserted) nodeInserted(wrap(id));
}
function insertNode(node, parent, reference) { preInsert(node, parent, reference, 'insertBefore'); }
function removeNode(node, quiet = false) {
  const parent = tree.parent(node[NODE_ID]);
  const wasConnected = isMainWorld && connected(node);
  if (!parent) return;
  if (liveIterators.size) iteratorsBeforeRemoval(node[NODE_ID]);
  if (!tree.remove(parent, node[NODE_ID], quiet)) return;
  if (wasConnected) nodeRemoved(node);
}
// The DOM's "replace all": one mutation record for what goes and what comes.
function replaceAllWith(node, parent) {
  const removed = tree.children(parent[NODE_ID]).slice();
  const added = !node ? [] : node instanceof DocumentFragment ? tree.children(node[NODE_ID]).slice() : [node[NODE_ID]];
  for (const id of removed) removeNode(wrap(id), true);
  if (node) preInsert(node, parent, null, 'insertBefore', true);
  tree.notifyChildList(parent[NODE_ID], added, removed, 0, 0);
}
// Nodes and strings, as ParentNode's and ChildNode's methods take them: one node, or a fragment
// that holds them all.
function convertNodes(nodes, document, method) {
  const converted = nodes.map((item) => {
    if (item instanceof Node) return item;
    refuseForeignNode(item, method);
    return wrap(tree.createData(document[NODE_ID], TEXT_NODE, domString(item)));
  });
  if (converted.length === 1) return converted[0];
  const fragment = wrap(tree.createFragment(document[NODE_ID]));
  for (const item of converted) preInsert(item, fragment, null, method);
  return fragment;
}
function replaceChild(parent, node, child) {
  if (liveIterators.size && tree.parent(child[NODE_ID]) === parent[NODE_ID]) iteratorsBeforeRemoval(child[NODE_ID]);
  const inserted = isMainWorld && node instanceof DocumentFragment ? tree.children(node[NODE_ID]) : null;
  const result = tree.replace(parent[NODE_ID], node[NODE_ID], child[NODE_ID]);
  if (result & INSERT_OUTCOME) throw insertionError(result & INSERT_OUTCOME, 'replaceChild');
  if (child !== node) followInsertion(inserted || [node[NODE_ID]], result, [child, node]);
  return child;
}
function ownerDocumentOf(node) {
  if (node instanceof Attr) return node.ownerDocument;
  return wrap(tree.doc(node[NODE_ID]));
}

class Node extends EventTarget {
  constructor(create) {
    const id = wrappingId || (typeof create === 'function' ? create() : 0);
    if (!id) throw illegalConstructor();
    super();
    wrappingId = 0;
    // A symbol of this world: no script's walk of the node's own names meets it.
    this[NODE_ID] = id;
    if (id > 0) wrappers[id] = this;
  }
  get nodeType() { return tree.type(this[NODE_ID]); }
  get nodeName() {
    switch (tree.type(this[NODE_ID])) {
      case TEXT_NODE: return '#text';
      case CDATA_SECTION_NODE: return '#cdata-section';
      case COMMENT_NODE: return '#comment';
      case DOCUMENT_NODE: return '#document';
      case DOCUMENT_FRAGMENT_NODE: return '#document-fragment';
      default: return tree.name(this[NODE_ID]);
    }
  }
  get baseURI() { return currentDocument.baseURI; }
  get isConnected() { return tree.type(tree.root(this[NODE_ID])) === DOCUMENT_NODE; }
  get ownerDocument() { return tree.type(this[NODE_ID]) === DOCUMENT_NODE ? null : wrap(tree.doc(this[NODE_ID])); }
  getRootNode() { return wrap(tree.root(this[NODE_ID])); }
  get parentNode() { return wrap(tree.parent(this[NODE_ID])); }
  get parentElement() { const parent = tree.parent(this[NODE_ID]); return tree.type(parent) === ELEMENT_NODE ? wrap(parent) : null; }
  hasChildNodes() { return tree.childCount(this[NODE_ID]) > 0; }
  get childNodes() {
    let list = childNodeLists.get(this[NODE_ID]);
    if (!list) {
      const id = this[NODE_ID];
      list = makeLiveList(NodeList.prototype, () => tree.children(id), false);
      childNodeLists.set(id, list);
    }
    return list;
  }
  get firstChild() { return wrap(tree.childAt(this[NODE_ID], 0)); }
  get lastChild() { return wrap(tree.childAt(this[NODE_ID], tree.childCount(this[NODE_ID]) - 1)); }
  get previousSibling() { return wrap(tree.sibling(this[NODE_ID], -1)); }
  get nextSibling() { return wrap(tree.sibling(this[NODE_ID], 1)); }
  get nodeValue() { return isCharacterData(tree.type(this[NODE_ID])) ? tree.data(this[NODE_ID]) : null; }
  set nodeValue(value) { if (isCharacterData(tree.type(this[NODE_ID]))) replaceData(this, 0, Infinity, value === null ? '' : domString(value)); }
  get textContent() {
    const type = tree.type(this[NODE_ID]);
    if (isCharacterData(type)) return tree.data(this[NODE_ID]);
    if (type === ELEMENT_NODE || type === DOCUMENT_FRAGMENT_NODE) return tree.text(this[NODE_ID]);
    return null;
  }
  set textContent(value) {
    const type = tree.type(this[NODE_ID]);
    const text = value === null || value === undefined ? '' : domString(value);
    if (isCharacterData(type)) { replaceData(this, 0, Infinity, text); return; }
    if (type !== ELEMENT_NODE && type !== DOCUMENT_FRAGMENT_NODE) return;
    replaceAllWith(text === '' ? null : wrap(tree.createData(tree.doc(this[NODE_ID]), TEXT_NODE, text)), this);
  }
  // Each run of text nodes becomes its first: its data grows by the others' at once, then they go.
  normalize() {
    for (const id of tree.elements(this[NODE_ID]).concat(tree.type(this[NODE_ID]) === ELEMENT_NODE ? [] : [this[NODE_ID]])) {
      const children = tree.children(id).slice();
      for (let i = 0; i < children.length; i++) {
        const child = children[i];
        if (tree.type(child) !== TEXT_NODE) continue;
        if (tree.data(child) === '') { removeNode(wrap(child)); continue; }
        let end = i + 1;
        let data = '';
        for (; end < children.length && tree.type(children[end]) === TEXT_NODE; end++) data += tree.data(children[end]);
        if (end === i + 1) continue;
        const length = tree.data(child).length;
        if (data !== '') tree.setData(child, tree.data(child) + data, length, 0);
        if (rangeSteps) rangeSteps.merge(child, children.slice(i + 1, end), length);
        for (let k = i + 1; k < end; k++) removeNode(wrap(children[k]));
        i = end - 1;
      }
    }
  }
  cloneNode(deep = false) { return cloneInto(this, !!deep, 0); }
  isEqualNode(other) {
    needArguments(arguments.length, 1, 'isEqualNode', 'Node');
    return other !== null && other !== undefined && nodesEqual(this, nodeArgument(other, 'isEqualNode', 'Node', 1));
  }
  isSameNode(other) { return this === other; }
  compareDocumentPosition(other) { return compareDocumentPosition(this, nodeArgument(other, 'compareDocumentPosition', 'Node', 1)); }
  contains(other) {
    if (other === null || other === undefined) return false;
    const node = nodeArgument(other, 'contains', 'Node', 1);
    return !(node instanceof Attr) && tree.contains(this[NODE_ID], node[NODE_ID]);
  }
  lookupPrefix(namespace) {
    const ns = namespace === null || namespace === undefined || namespace === '' ? null : String(namespace);
    if (ns === null) return null;
    const element = namespaceElement(this);
    return element ? locatePrefix(element[NODE_ID], ns) : null;
  }
  lookupNamespaceURI(prefix) {
    const wanted = prefix === null || prefix === undefined || prefix === '' ? null : String(prefix);
    return locateNamespace(this, wanted);
  }
  isDefaultNamespace(namespace) {
    const ns = namespace === null || namespace === undefined || namespace === '' ? null : String(namespace);
    return locateNamespace(this, null) === ns;
  }
  insertBefore(node, child) {
    needArguments(arguments.length, 2, 'insertBefore', 'Node');
    return preInsert(nodeArgument(node, 'insertBefore', 'Node', 1), this, nodeArgument(child, 'insertBefore', 'Node', 2, true), 'insertBefore');
  }
  appendChild(node) {
    needArguments(arguments.length, 1, 'appendChild', 'Node');
    return preInsert(nodeArgument(node, 'appendChild', 'Node', 1), this, null, 'appendChild');
  }
  replaceChild(node, child) {
    needArguments(arguments.length, 2, 'replaceChild', 'Node');
    return replaceChild(this, nodeArgument(node, 'replaceChild', 'Node', 1), nodeArgument(child, 'replaceChild', 'Node', 2));
  }
  removeChild(child) {
    needArguments(arguments.length, 1, 'removeChild', 'Node');
    const node = nodeArgument(child, 'removeChild', 'Node', 1);
    if (node instanceof Attr || tree.parent(node[NODE_ID]) !== this[NODE_ID]) throw domError('NotFoundError', "Failed to execute 'removeChild' on 'Node': The node to be removed is not a child of this node.");
    removeNode(node);
    return node;
  }
}
defineConstants(Node, {
  ELEMENT_NODE, ATTRIBUTE_NODE, TEXT_NODE, CDATA_SECTION_NODE, ENTITY_REFERENCE_NODE: 5, ENTITY_NODE: 6,
  PROCESSING_INSTRUCTION_NODE, COMMENT_NODE, DOCUMENT_NODE, DOCUMENT_TYPE_NODE, DOCUMENT_FRAGMENT_NODE, NOTATION_NODE: 12,
  DOCUMENT_POSITION_DISCONNECTED: 1, DOCUMENT_POSITION_PRECEDING: 2, DOCUMENT_POSITION_FOLLOWING: 4,
  DOCUMENT_POSITION_CONTAINS: 8, DOCUMENT_POSITION_CONTAINED_BY: 16, DOCUMENT_POSITION_IMPLEMENTATION_SPECIFIC: 32,
});
const childNodeLists = new Map();

// A copy of `node` (deep: with its subtree) for `documentId` (0: its own document).
function cloneInto(node, deep, documentId) {
  if (node instanceof Attr) return makeAttr(documentId || ownerDocumentOf(node)[NODE_ID], node.namespaceURI, node.prefix, node.localName, node.value);
  const copy = tree.clone(node[NODE_ID], deep, documentId);
  return wrap(copy);
}
function nodesEqual(a, b) {
  if (a instanceof Attr || b instanceof Attr) {
    return a instanceof Attr && b instanceof Attr && a.namespaceURI === b.namespaceURI && a.localName === b.localName && a.value === b.value;
  }
  const x = a[NODE_ID], y = b[NODE_ID];
  const type = tree.type(x);
  if (type !== tree.type(y)) return false;
  switch (type) {
    case DOCUMENT_TYPE_NODE:
      if (tree.name(x) !== tree.name(y) || tree.data(x) !== tree.data(y) || tree.systemId(x) !== tree.systemId(y)) return false;
      break;
    case ELEMENT_NODE: {
      if (tree.ns(x) !== tree.ns(y) || tree.prefix(x) !== tree.prefix(y) || tree.name(x) !== tree.name(y)) return false;
      const first = tree.attrs(x), second = tree.attrs(y);
      if (first.length !== second.length) return false;
      for (let i = 0; i < first.length; i += 4) {
        if (tree.attrNS(y, first[i], first[i + 2]) !== first[i + 3]) return false;
      }
      break;
    }
    case PROCESSING_INSTRUCTION_NODE:
      if (tree.name(x) !== tree.name(y) || tree.data(x) !== tree.data(y)) return false;
      break;
    case TEXT_NODE: case CDATA_SECTION_NODE: case COMMENT_NODE:
      if (tree.data(x) !== tree.data(y)) return false;
      break;
  }
  const left = tree.children(x), right = tree.children(y);
  if (left.length !== right.length) return false;
  for (let i = 0; i < left.length; i++) if (!nodesEqual(wrap(left[i]), wrap(right[i]))) return false;
  return true;
}
// Ancestors from the root down to the node itself.
function ancestry(id) { const chain = []; for (let at = id; at; at = tree.parent(at)) chain.push(at); return chain.reverse(); }
function precedes(a, b) {
  const first = ancestry(a), second = ancestry(b);
  let i = 0;
  while (i < first.length && i < second.length && first[i] === second[i]) i++;
  if (i === first.length) return true;
  if (i === second.length) return false;
  const siblings = tree.children(first[i - 1]);
  return siblings.indexOf(first[i]) < siblings.indexOf(second[i]);
}
function compareDocumentPosition(self, other) {
  if (self === other) return 0;
  let node1 = other, node2 = self, attr1 = null, attr2 = null;
  if (node1 instanceof Attr) { attr1 = node1; node1 = attr1.ownerElement; }
  if (node2 instanceof Attr) {
    attr2 = node2; node2 = attr2.ownerElement;
    if (attr1 && node1 && node2 === node1) {
      for (const attribute of attributeNodes(node2)) {
        if (attribute === attr1) return 32 | 2;
        if (attribute === attr2) return 32 | 4;
      }
    }
  }
  if (!node1 || !node2 || tree.root(node1[NODE_ID]) !== tree.root(node2[NODE_ID])) {
    const first = node1 ? node1[NODE_ID] : (attr1 ? -attrSerial(attr1) : 0);
    const second = node2 ? node2[NODE_ID] : (attr2 ? -attrSerial(attr2) : 0);
    return 1 | 32 | (first < second ? 2 : 4);
  }
  if ((attr1 === null && node1 !== node2 && tree.contains(node1[NODE_ID], node2[NODE_ID])) || (attr2 && node1 === node2)) return 8 | 2;
  if ((attr2 === null && node1 !== node2 && tree.contains(node2[NODE_ID], node1[NODE_ID])) || (attr1 && node1 === node2)) return 16 | 4;
  return precedes(node1[NODE_ID], node2[NODE_ID]) ? 2 : 4;
}
// The element whose namespaces a node's lookups read.
function namespaceElement(node) {
  if (node instanceof Attr) return node.ownerElement;
  const type = tree.type(node[NODE_ID]);
  if (type === ELEMENT_NODE) return node;
  if (type === DOCUMENT_NODE) return node.documentElement;
  if (type === DOCUMENT_TYPE_NODE || type === DOCUMENT_FRAGMENT_NODE) return null;
  return node.parentElement;
}
function locateNamespace(node, prefix) {
  const element = namespaceElement(node);
  if (!element) return null;
  for (let id = element[NODE_ID]; tree.type(id) === ELEMENT_NODE; id = tree.parent(id)) {
    if (prefix === 'xml') return XML_NS;
    if (prefix === 'xmlns') return XMLNS_NS;
    const ns = tree.ns(id);
    if (ns !== '' && nsOrNull(tree.prefix(id)) === prefix) return ns;
    const value = prefix === null ? tree.attrNS(id, XMLNS_NS, 'xmlns') : tree.attrNS(id, XMLNS_NS, prefix);
    const declared = prefix === null ? value !== null && attributePrefix(id, XMLNS_NS, 'xmlns') === '' : value !== null && attributePrefix(id, XMLNS_NS, prefix) === 'xmlns';
    if (declared) return value === '' ? null : value;
  }
  return null;
}
function attributePrefix(id, ns, local) {
  const list = tree.attrs(id);
  for (let i = 0; i < list.length; i += 4) if (list[i] === ns && list[i + 2] === local) return list[i + 1];
  return null;
}
function locatePrefix(id, ns) {
  for (let at = id; tree.type(at) === ELEMENT_NODE; at = tree.parent(at)) {
    if (tree.ns(at) === ns && tree.prefix(at) !== '') return tree.prefix(at);
    const list = tree.attrs(at);
    for (let i = 0; i < list.length; i += 4) if (list[i + 1] === 'xmlns' && list[i + 3] === ns) return list[i + 2];
  }
  return null;
}

// CharacterData: text, CDATA sections, comments and processing instructions. Offsets count
// UTF-16 code units, as scripts' strings do.
function replaceData(node, offset, count, data) {
  const text = tree.data(node[NODE_ID]);
  const start = Number(offset) >>> 0;
  if (start > text.length) throw domError('IndexSizeError', `The offset ${start} is larger than the node's length (${text.length}).`);
  const end = Math.min(text.length, start + (count === Infinity ? text.length : Number(count) >>> 0));
  tree.setData(node[NODE_ID], text.slice(0, start) + data + text.slice(end), start, end - start);
}
class CharacterData extends Node {
  constructor(create) { if (!wrappingId && typeof create !== 'function') throw illegalConstructor(); super(create); }
  get data() { return tree.data(this[NODE_ID]); }
  set data(value) { replaceData(this, 0, Infinity, value === null ? '' : domString(value)); }
  get length() { return tree.data(this[NODE_ID]).length; }
  substringData(offset, count) {
    needArguments(arguments.length, 2, 'substringData', 'CharacterData');
    const text = tree.data(this[NODE_ID]);
    const start = Number(offset) >>> 0;
    if (start > text.length) throw domError('IndexSizeError', `The offset ${start} is larger than the node's length (${text.length}).`);
    return text.slice(start, start + (Number(count) >>> 0));
  }
  appendData(data) { needArguments(arguments.length, 1, 'appendData', 'CharacterData'); replaceData(this, this.length, 0, domString(data)); }
  insertData(offset, data) { needArguments(arguments.length, 2, 'insertData', 'CharacterData'); replaceData(this, offset, 0, domString(data)); }
  deleteData(offset, count) { needArguments(arguments.length, 2, 'deleteData', 'CharacterData'); replaceData(this, offset, count, ''); }
  replaceData(offset, count, data) { needArguments(arguments.length, 3, 'replaceData', 'CharacterData'); replaceData(this, offset, count, domString(data)); }
}
// The document that `new Text()` and the like make nodes of: this world's document.
function constructedIn(type, data) { return () => tree.createData(DOCUMENT_ID, type, domString(data)); }
class Text extends CharacterData {
  constructor(data = '') { super(constructedIn(TEXT_NODE, data)); }
  splitText(offset) {
    needArguments(arguments.length, 1, 'splitText', 'Text');
    const text = tree.data(this[NODE_ID]);
    const at = Number(offset) >>> 0;
    if (at > text.length) throw domError('IndexSizeError', `The offset ${at} is larger than the Text node's length.`);
    const rest = wrap(tree.createData(tree.doc(this[NODE_ID]), tree.type(this[NODE_ID]), text.slice(at)));
    const parent = this.parentNode;
    if (parent) {
      insertNode(rest, parent, this.nextSibling);
      if (rangeSteps) rangeSteps.split(this[NODE_ID], at, rest[NODE_ID], parent[NODE_ID]);
    }
    tree.setData(this[NODE_ID], text.slice(0, at), at, text.length - at);
    return rest;
  }
  get wholeText() {
    let start = this[NODE_ID];
    const isText = (id) => id && (tree.type(id) === TEXT_NODE || tree.type(id) === CDATA_SECTION_NODE);
    while (isText(tree.sibling(start, -1))) start = tree.sibling(start, -1);
    let text = '';
    for (let at = start; isText(at); at = tree.sibling(at, 1)) text += tree.data(at);
    return text;
  }
}
class CDATASection extends Text { constructor() { if (!wrappingId) throw illegalConstructor(); super(); } }
class Comment extends CharacterData { constructor(data = '') { super(constructedIn(COMMENT_NODE, data)); } }
class ProcessingInstruction extends CharacterData { get target() { return tree.name(this[NODE_ID]); } }
class DocumentType extends Node {
  get name() { return tree.name(this[NODE_ID]); }
  get publicId() { return tree.data(this[NODE_ID]); }
  get systemId() { return tree.systemId(this[NODE_ID]); }
}
class DocumentFragment extends Node { constructor() { super(() => tree.createFragment(DOCUMENT_ID)); } }
// The ParentNode and ChildNode mixins, on the interfaces that have them.
const ParentNodeMembers = {
  get children() {
    let list = childrenLists.get(this[NODE_ID]);
    if (!list) {
      const id = this[NODE_ID];
      list = makeLiveList(HTMLCollection.prototype, () => elementChildren(id), true);
      childrenLists.set(id, list);
    }
    return list;
  },
  get firstElementChild() { return wrap(elementChildren(this[NODE_ID])[0]); },
  get lastElementChild() { const list = elementChildren(this[NODE_ID]); return wrap(list[list.length - 1]); },
  get childElementCount() { return elementChildren(this[NODE_ID]).length; },
  prepend(...nodes) { preInsert(convertNodes(nodes, ownerOrSelf(this), 'prepend'), this, this.firstChild, 'prepend'); },
  append(...nodes) { preInsert(convertNodes(nodes, ownerOrSelf(this), 'append'), this, null, 'append'); },
  replaceChildren(...nodes) {
    const node = convertNodes(nodes, ownerOrSelf(this), 'replaceChildren');
    ensurePreInsertionValidity(node, this, null, 'replaceChildren');
    replaceAllWith(node, this);
  },
  querySelector(selectors) { needArguments(arguments.length, 1, 'querySelector', 'Element'); return wrap(querySelectorAll(this, domString(selectors), true)[0]); },
  querySelectorAll(selectors) { needArguments(arguments.length, 1, 'querySelectorAll', 'Element'); return makeStaticList(NodeList.prototype, querySelectorAll(this, domString(selectors))); },
  getElementsByTagName(name) { needArguments(arguments.length, 1, 'getElementsByTagName', 'Element'); return elementsByTagName(this, name); },
  getElementsByTagNameNS(namespace, localName) { needArguments(arguments.length, 2, 'getElementsByTagNameNS', 'Element'); return elementsByTagNameNS(this, namespace, localName); },
  getElementsByClassName(names) { needArguments(arguments.length, 1, 'getElementsByClassName', 'Element'); return elementsByClassName(this, names); },
};
const childrenLists = new Map();
function ownerOrSelf(node) { return tree.type(node[NODE_ID]) === DOCUMENT_NODE ? node : wrap(tree.doc(node[NODE_ID])); }
// The first of the node's following (or preceding) siblings that is not among `nodes`.
function siblingOutside(node, nodes, direction) {
  let at = tree.sibling(node[NODE_ID], direction);
  while (at && nodes.includes(wrappers[at])) at = tree.sibling(at, direction);
  return wrap(at);
}
const ChildNodeMembers = {
  before(...nodes) {
    const parent = this.parentNode;
    if (!parent) return;
    const previous = siblingOutside(this, nodes, -1);
    const node = convertNodes(nodes, wrap(tree.doc(this[NODE_ID])), 'before');
    preInsert(node, parent, previous ? previous.nextSibling : parent.firstChild, 'before');
  },
  after(...nodes) {
    const parent = this.parentNode;
    if (!parent) return;
    const next = siblingOutside(this, nodes, 1);
    preInsert(convertNodes(nodes, wrap(tree.doc(this[NODE_ID])), 'after'), parent, next, 'after');
  },
  replaceWith(...nodes) {
    const parent = this.parentNode;
    if (!parent) return;
    const next = siblingOutside(this, nodes, 1);
    const node = convertNodes(nodes, wrap(tree.doc(this[NODE_ID])), 'replaceWith');
    if (tree.parent(this[NODE_ID]) === parent[NODE_ID]) replaceChild(parent, node, this);
    else preInsert(node, parent, next, 'replaceWith');
  },
  remove() { if (tree.parent(this[NODE_ID])) removeNode(this); },
};
const NonDocumentTypeChildNodeMembers = {
  get previousElementSibling() { let at = tree.sibling(this[NODE_ID], -1); while (at && tree.type(at) !== ELEMENT_NODE) at = tree.sibling(at, -1); return wrap(at); },
  get nextElementSibling() { let at = tree.sibling(this[NODE_ID], 1); while (at && tree.type(at) !== ELEMENT_NODE) at = tree.sibling(at, 1); return wrap(at); },
};
function mixin(target, members) {
  for (const key of Object.getOwnPropertyNames(members)) {
    const descriptor = Object.getOwnPropertyDescriptor(members, key);
    descriptor.enumerable = true;
    Object.defineProperty(target.prototype, key, descriptor);
  }
}

// Attributes: Attr nodes, one object per attribute of an element in this world, and the
// element's NamedNodeMap. An Attr keeps its element's attribute by namespace and local name;
// one taken off its element keeps its value.
const attrState = new WeakMap();
let attrSerials = 0;
function attrOf(object) {
  const state = attrState.get(object);
  if (!state) throw new TypeError('Illegal invocation');
  return state;
}
function attrSerial(attr) { return attrOf(attr).serial; }
let makingAttr = null;
class Attr extends Node {
  constructor() {
    if (!makingAttr) throw illegalConstructor();
    const state = makingAttr;
    makingAttr = null;
    // Not a node of the tree: its id is its element's own business.
    wrappingId = -1;
    super();
    attrState.set(this, state);
  }
  get nodeType() { return ATTRIBUTE_NODE; }
  get nodeName() { return this.name; }
  get namespaceURI() { return attrOf(this).ns; }
  get prefix() { return attrOf(this).prefix; }
  get localName() { return attrOf(this).localName; }
  get name() { const state = attrOf(this); return state.prefix ? state.prefix + ':' + state.localName : state.localName; }
  get value() {
    const state = attrOf(this);
    if (!state.element) return state.value;
    const value = tree.attrNS(state.element, state.ns || '', state.localName);
    return value === null ? state.value : value;
  }
  set value(text) {
    const state = attrOf(this);
    const value = domString(text === null ? '' : text);
    if (state.element) setAttributeValue(wrap(state.element), state.ns, state.prefix, state.localName, value);
    else state.value = value;
  }
  get nodeValue() { return this.value; }
  set nodeValue(text) { this.value = text === null ? '' : text; }
  get textContent() { return this.value; }
  set textContent(text) { this.value = text === null ? '' : text; }
  get ownerElement() { return wrap(attrOf(this).element); }
  get ownerDocument() { return wrap(attrOf(this).element ? tree.doc(attrOf(this).element) : attrOf(this).document); }
  get specified() { return true; }
  get isConnected() { const element = attrOf(this).element; return !!element && tree.type(tree.root(element)) === DOCUMENT_NODE; }
  get parentNode() { return null; }
  get parentElement() { return null; }
  get firstChild() { return null; }
  get lastChild() { return null; }
  get previousSibling() { return null; }
  get nextSibling() { return null; }
  get childNodes() { return makeStaticList(NodeList.prototype, []); }
  hasChildNodes() { return false; }
  getRootNode() { return this; }
  normalize() {}
}
function makeAttr(documentId, ns, prefix, localName, value, element = 0) {
  makingAttr = {ns: ns || null, prefix: prefix || null, localName, value, element, document: documentId, serial: ++attrSerials};
  return new Attr();
}
// This world's Attr objects, by element id and then by namespace and local name.
const attrNodes = new Map();
function attrKey(ns, localName) { return (ns || '') + '\u0000' + localName; }
function attrNode(elementId, ns, prefix, localName) {
  let nodes = attrNodes.get(elementId);
  if (!nodes) { nodes = new Map(); attrNodes.set(elementId, nodes); }
  const key = attrKey(ns, localName);
  let attr = nodes.get(key);
  if (!attr || attrOf(attr).element !== elementId) {
    attr = makeAttr(tree.doc(elementId), ns, prefix, localName, '', elementId);
    nodes.set(key, attr);
  }
  return attr;
}
// The Attr leaves its element, keeping the value it had.
function detachAttr(elementId, ns, localName) {
  const nodes = attrNodes.get(elementId);
  const attr = nodes && nodes.get(attrKey(ns, localName));
  if (!attr) return;
  const state = attrOf(attr);
  const value = tree.attrNS(elementId, ns || '', localName);
  if (value !== null) state.value = value;
  state.element = 0;
  nodes.delete(attrKey(ns, localName));
}
// [{ns, prefix, localName, value}] in the element's order.
function attributeList(id) {
  const list = tree.attrs(id);
  const out = [];
  for (let i = 0; i < list.length; i += 4) out.push({ns: nsOrNull(list[i]), prefix: nsOrNull(list[i + 1]), localName: list[i + 2], value: list[i + 3]});
  return out;
}
function attributeNodes(element) { return attributeList(element[NODE_ID]).map((a) => attrNode(element[NODE_ID], a.ns, a.prefix, a.localName)); }
function findAttribute(element, qualifiedName) {
  const name = tree.ns(element[NODE_ID]) === HTML_NS && tree.isHtml(element[NODE_ID]) ? asciiLower(qualifiedName) : qualifiedName;
  return attributeList(element[NODE_ID]).find((a) => (a.prefix ? a.prefix + ':' + a.localName : a.localName) === name) || null;
}
function setAttributeValue(element, ns, prefix, localName, value) {
  tree.setAttrNS(element[NODE_ID], ns || '', prefix || '', localName, value);
  elementAttributeChanged(element, localName);
}
function removeAttributeEntry(element, attribute) {
  detachAttr(element[NODE_ID], attribute.ns, attribute.localName);
  tree.removeAttrNS(element[NODE_ID], attribute.ns || '', attribute.localName);
  elementAttributeChanged(element, attribute.localName);
}
function elementAttributeChanged(element, name) {
  if (isMainWorld) attributeChanged(element, name);
  if (element[attributeChangedSymbol]) element[attributeChangedSymbol](name);
}
function setAttributeNode(element, attr, method) {
  if (!(attr instanceof Attr)) throw notA(method, 'Element', 1, 'Attr');
  const state = attrOf(attr);
  if (state.element && state.element !== element[NODE_ID]) throw domError('InUseAttributeError', `Failed to execute '${method}' on 'Element': The node provided is an attribute node that is already an attribute of another Element; attribute nodes must be explicitly cloned.`);
  const old = attributeList(element[NODE_ID]).find((a) => a.ns === state.ns && a.localName === state.localName);
  if (old && state.element === element[NODE_ID]) return attr;
  let previous = null;
  if (old) {
    previous = attrNode(element[NODE_ID], old.ns, old.prefix, old.localName);
    detachAttr(element[NODE_ID], old.ns, old.localName);
  }
  tree.setAttrNS(element[NODE_ID], state.ns || '', state.prefix || '', state.localName, state.value);
  state.element = element[NODE_ID];
  let nodes = attrNodes.get(element[NODE_ID]);
  if (!nodes) { nodes = new Map(); attrNodes.set(element[NODE_ID], nodes); }
  nodes.set(attrKey(state.ns, state.localName), attr);
  if (isMainWorld) attributeChanged(element, state.localName);
  return previous;
}
function removeAttributeNode(element, attr) {
  if (!(attr instanceof Attr)) throw notA('removeAttributeNode', 'Element', 1, 'Attr');
  const state = attrOf(attr);
  if (state.element !== element[NODE_ID]) throw domError('NotFoundError', "Failed to execute 'removeAttributeNode' on 'Element': The node provided is owned by another element.");
  const attribute = attributeList(element[NODE_ID]).find((a) => a.ns === state.ns && a.localName === state.localName);
  if (attribute) removeAttributeEntry(element, attribute);
  return attr;
}
const namedNodeMaps = new Map();
function namedNodeMap(element) {
  let map = namedNodeMaps.get(element[NODE_ID]);
  if (map) return map;
  const target = Object.create(NamedNodeMap.prototype);
  Object.defineProperty(target, '_element', {value: element});
  const names = () => attributeList(element[NODE_ID]).map((a) => (a.prefix ? a.prefix + ':' + a.localName : a.localName));
  const named = (key) => (typeof key === 'string' && !(key in target) ? target.getNamedItem(key) : null);
  map = new Proxy(target, {
    get(t, key, receiver) {
      if (isIndex(key)) return t.item(Number(key)) || undefined;
      return named(key) || Reflect.get(t, key, receiver);
    },
    has(t, key) { return isIndex(key) ? Number(key) < t.length : (named(key) !== null || Reflect.has(t, key)); },
    ownKeys(t) {
      const keys = names().map((_, i) => String(i));
      for (const name of names()) if (!keys.includes(name) && !(name in t)) keys.push(name);
      return keys.concat(Reflect.ownKeys(t));
    },
    getOwnPropertyDescriptor(t, key) {
      if (isIndex(key)) { const value = t.item(Number(key)); return value ? {value, writable: false, enumerable: true, configurable: true} : undefined; }
      const found = named(key);
      if (found) return {value: found, writable: false, enumerable: false, configurable: true};
      return Reflect.getOwnPropertyDescriptor(t, key);
    },
    set(t, key, value, receiver) { if (isIndex(key)) return false; return Reflect.set(t, key, value, receiver); },
  });
  namedNodeMaps.set(element[NODE_ID], map);
  return map;
}
function mapElement(map) {
  const element = map && map._element;
  if (!(element instanceof Element)) throw new TypeError('Illegal invocation');
  return element;
}
class NamedNodeMap {
  constructor() { throw illegalConstructor(); }
  get length() { return tree.attrs(mapElement(this)[NODE_ID]).length / 4; }
  item(index) {
    const element = mapElement(this);
    const attribute = attributeList(element[NODE_ID])[Number(index) >>> 0];
    return attribute ? attrNode(element[NODE_ID], attribute.ns, attribute.prefix, attribute.localName) : null;
  }
  getNamedItem(qualifiedName) { return mapElement(this).getAttributeNode(qualifiedName); }
  getNamedItemNS(namespace, localName) { return mapElement(this).getAttributeNodeNS(namespace, localName); }
  setNamedItem(attr) { return setAttributeNode(mapElement(this), attr, 'setNamedItem'); }
  setNamedItemNS(attr) { return setAttributeNode(mapElement(this), attr, 'setNamedItemNS'); }
  removeNamedItem(qualifiedName) {
    const element = mapElement(this);
    const attribute = findAttribute(element, domString(qualifiedName));
    if (!attribute) throw domError('NotFoundError', `Failed to execute 'removeNamedItem' on 'NamedNodeMap': No item with name '${qualifiedName}' was found.`);
    const attr = attrNode(element[NODE_ID], attribute.ns, attribute.prefix, attribute.localName);
    removeAttributeEntry(element, attribute);
    return attr;
  }
  removeNamedItemNS(namespace, localName) {
    const element = mapElement(this);
    const ns = namespace === null || namespace === undefined || namespace === '' ? null : String(namespace);
    const attribute = attributeList(element[NODE_ID]).find((a) => a.ns === ns && a.localName === domString(localName));
    if (!attribute) throw domError('NotFoundError', `Failed to execute 'removeNamedItemNS' on 'NamedNodeMap': No item with name '${localName}' was found.`);
    const attr = attrNode(element[NODE_ID], attribute.ns, attribute.prefix, attribute.localName);
    removeAttributeEntry(element, attribute);
    return attr;
  }
}
Object.defineProperty(NamedNodeMap.prototype, Symbol.iterator, {value: Array.prototype.values, writable: true, configurable: true});

// DOMTokenList: an element's attribute (class for classList) as an ordered set of tokens.
const tokenLists = new Map();
function tokenList(element, attribute) {
  const key = element[NODE_ID] + ' ' + attribute;
  let list = tokenLists.get(key);
  if (list) return list;
  const target = Object.create(DOMTokenList.prototype);
  Object.defineProperty(target, '_owner', {value: {element, attribute}});
  list = new Proxy(target, {
    get(t, key, receiver) { return isIndex(key) ? (t.item(Number(key)) ?? undefined) : Reflect.get(t, key, receiver); },
    has(t, key) { return isIndex(key) ? Number(key) < t.length : Reflect.has(t, key); },
    ownKeys(t) { return tokensOf(t).map((_, i) => String(i)).concat(Reflect.ownKeys(t)); },
    getOwnPropertyDescriptor(t, key) {
      if (isIndex(key)) { const value = t.item(Number(key)); return value === null ? undefined : {value, writable: false, enumerable: true, configurable: true}; }
      return Reflect.getOwnPropertyDescriptor(t, key);
    },
  });
  tokenLists.set(key, list);
  return list;
}
function tokenOwner(list) {
  const owner = list && list._owner;
  if (!owner) throw new TypeError('Illegal invocation');
  return owner;
}
function tokensOf(list) {
  const {element, attribute} = tokenOwner(list);
  return [...new Set(splitTokens(tree.attr(element[NODE_ID], attribute) || ''))];
}
function validToken(token, method) {
  const text = domString(token);
  if (text === '') throw domError('SyntaxError', `Failed to execute '${method}' on 'DOMTokenList': The token provided must not be empty.`);
  if (/[\t\n\f\r ]/.test(text)) throw domError('InvalidCharacterError', `Failed to execute '${method}' on 'DOMTokenList': The token provided ('${text}') contains HTML space characters, which are not valid in tokens.`);
  return text;
}
function writeTokens(list, tokens) {
  const {element, attribute} = tokenOwner(list);
  if (tree.attr(element[NODE_ID], attribute) === null && tokens.length === 0) return;
  element.setAttribute(attribute, tokens.join(' '));
}
class DOMTokenList {
  constructor() { throw illegalConstructor(); }
  get length() { return tokensOf(this).length; }
  item(index) { const tokens = tokensOf(this); const i = Number(index) >>> 0; return i < tokens.length ? tokens[i] : null; }
  contains(token) { return tokensOf(this).includes(domString(token)); }
  add(...tokens) {
    const checked = tokens.map((token) => validToken(token, 'add'));
    const set = tokensOf(this);
    for (const token of checked) if (!set.includes(token)) set.push(token);
    writeTokens(this, set);
  }
  remove(...tokens) {
    const checked = tokens.map((token) => validToken(token, 'remove'));
    writeTokens(this, tokensOf(this).filter((token) => !checked.includes(token)));
  }
  toggle(token, force) {
    const text = validToken(token, 'toggle');
    const set = tokensOf(this);
    if (set.includes(text)) {
      if (force === undefined || !force) { writeTokens(this, set.filter((t) => t !== text)); return false; }
      return true;
    }
    if (force === undefined || force) { set.push(text); writeTokens(this, set); return true; }
    return false;
  }
  replace(token, newToken) {
    needArguments(arguments.length, 2, 'replace', 'DOMTokenList');
    const from = domString(token), to = domString(newToken);
    validToken(from, 'replace');
    validToken(to, 'replace');
    const set = tokensOf(this);
    if (!set.includes(from)) return false;
    const result = [];
    for (const item of set) {
      const value = item === from || item === to ? to : item;
      if (!result.includes(value)) result.push(value);
    }
    writeTokens(this, result);
    return true;
  }
  supports() { throw new TypeError("Failed to execute 'supports' on 'DOMTokenList': DOMTokenList has no supported tokens."); }
  get value() { const {element, attribute} = tokenOwner(this); return tree.attr(element[NODE_ID], attribute) || ''; }
  set value(text) { const {element, attribute} = tokenOwner(this); element.setAttribute(attribute, domString(text)); }
  toString() { return this.value; }
}
for (const name of ['forEach', 'keys', 'values', 'entries']) Object.defineProperty(DOMTokenList.prototype, name, {value: Array.prototype[name], writable: true, configurable: true});
Object.defineProperty(DOMTokenList.prototype, Symbol.iterator, {value: Array.prototype.values, writable: true, configurable: true});

class Element extends Node {
  get namespaceURI() { return nsOrNull(tree.ns(this[NODE_ID])); }
  get prefix() { return nsOrNull(tree.prefix(this[NODE_ID])); }
  get localName() { return tree.name(this[NODE_ID]); }
  get tagName() {
    const qualified = qualifiedNameOf(this[NODE_ID]);
    return tree.ns(this[NODE_ID]) === HTML_NS && tree.isHtml(this[NODE_ID]) ? asciiUpper(qualified) : qualified;
  }
  get nodeName() { return this.tagName; }
  get id() { return this.getAttribute('id') || ''; }
  set id(value) { this.setAttribute('id', value); }
  get className() { return this.getAttribute('class') || ''; }
  set className(value) { this.setAttribute('class', value); }
  get classList() { return tokenList(this, 'class'); }
  set classList(value) { this.classList.value = value; }
  get slot() { return this.getAttribute('slot') || ''; }
  set slot(value) { this.setAttribute('slot', value); }
  get attributes() { return namedNodeMap(this); }
  hasAttributes() { return tree.attrs(this[NODE_ID]).length > 0; }
  getAttributeNames() { return attributeList(this[NODE_ID]).map((a) => (a.prefix ? a.prefix + ':' + a.localName : a.localName)); }
  getAttribute(name) { needArguments(arguments.length, 1, 'getAttribute', 'Element'); return tree.attr(this[NODE_ID], domString(name)); }
  getAttributeNS(namespace, localName) {
    needArguments(arguments.length, 2, 'getAttributeNS', 'Element');
    return tree.attrNS(this[NODE_ID], namespace === null || namespace === undefined ? '' : String(namespace), domString(localName));
  }
  setAttribute(name, value) {
    needArguments(arguments.length, 2, 'setAttribute', 'Element');
    const qualifiedName = domString(name);
    checkName(qualifiedName);
    // The tree sets the first attribute of the name, or adds one; it answers whether the
    // element is in the frame's document.
    const lower = asciiLower(qualifiedName);
    if (tree.setAttr(this[NODE_ID], qualifiedName, domString(value)) && isMainWorld) attributeChanged(this, lower);
    if (this[attributeChangedSymbol]) this[attributeChangedSymbol](lower);
  }
  setAttributeNS(namespace, name, value) {
    needArguments(arguments.length, 3, 'setAttributeNS', 'Element');
    const {ns, prefix, localName} = validateAndExtract(namespace, name);
    setAttributeValue(this, ns, prefix, localName, domString(value));
  }
  removeAttribute(name) {
    needArguments(arguments.length, 1, 'removeAttribute', 'Element');
    const attribute = findAttribute(this, domString(name));
    if (attribute) removeAttributeEntry(this, attribute);
  }
  removeAttributeNS(namespace, localName) {
    needArguments(arguments.length, 2, 'removeAttributeNS', 'Element');
    const ns = namespace === null || namespace === undefined || namespace === '' ? null : String(namespace);
    const attribute = attributeList(this[NODE_ID]).find((a) => a.ns === ns && a.localName === domString(localName));
    if (attribute) removeAttributeEntry(this, attribute);
  }
  toggleAttribute(name, force) {
    needArguments(arguments.length, 1, 'toggleAttribute', 'Element');
    const qualifiedName = domString(name);
    checkName(qualifiedName);
    const attribute = findAttribute(this, qualifiedName);
    if (!attribute) {
      if (force === undefined || force) { this.setAttribute(qualifiedName, ''); return true; }
      return false;
    }
    if (force === undefined || !force) { removeAttributeEntry(this, attribute); return false; }
    return true;
  }
  hasAttribute(name) { needArguments(arguments.length, 1, 'hasAttribute', 'Element'); return findAttribute(this, domString(name)) !== null; }
  hasAttributeNS(namespace, localName) { return this.getAttributeNS(namespace, localName) !== null; }
  getAttributeNode(name) {
    const attribute = findAttribute(this, domString(name));
    return attribute ? attrNode(this[NODE_ID], attribute.ns, attribute.prefix, attribute.localName) : null;
  }
  getAttributeNodeNS(namespace, localName) {
    const ns = namespace === null || namespace === undefined || namespace === '' ? null : String(namespace);
    const attribute = attributeList(this[NODE_ID]).find((a) => a.ns === ns && a.localName === domString(localName));
    return attribute ? attrNode(this[NODE_ID], attribute.ns, attribute.prefix, attribute.localName) : null;
  }
  setAttributeNode(attr) { return setAttributeNode(this, attr, 'setAttributeNode'); }
  setAttributeNodeNS(attr) { return setAttributeNode(this, attr, 'setAttributeNodeNS'); }
  removeAttributeNode(attr) { return removeAttributeNode(this, attr); }
  get innerHTML() {
    const holder = tree.name(this[NODE_ID]) === 'template' && tree.ns(this[NODE_ID]) === HTML_NS ? tree.templateContent(this[NODE_ID]) : this[NODE_ID];
    return tree.children(holder).map((id) => serialize(wrap(id))).join('');
  }
  set innerHTML(html) {
    const holder = tree.name(this[NODE_ID]) === 'template' && tree.ns(this[NODE_ID]) === HTML_NS ? this.content : this;
    const fragment = wrap(tree.createFragment(tree.doc(this[NODE_ID])));
    for (const id of tree.parseFragment(html === null ? '' : domString(html), this.localName, tree.ns(this[NODE_ID]))) tree.insert(fragment[NODE_ID], id, 0);
    replaceAllWith(fragment, holder);
  }
  get outerHTML() { return serialize(this); }
  matches(selectors) { needArguments(arguments.length, 1, 'matches', 'Element'); return matchesSelector(this, domString(selectors)); }
  webkitMatchesSelector(selectors) { needArguments(arguments.length, 1, 'webkitMatchesSelector', 'Element'); return matchesSelector(this, domString(selectors)); }
  closest(selectors) { needArguments(arguments.length, 1, 'closest', 'Element'); return closestMatch(this, domString(selectors)); }
  insertAdjacentElement(where, element) {
    if (!(element instanceof Element)) throw notA('insertAdjacentElement', 'Element', 2, 'Element');
    return insertAdjacent(this, where, element);
  }
  insertAdjacentText(where, data) { insertAdjacent(this, where, wrap(tree.createData(tree.doc(this[NODE_ID]), TEXT_NODE, domString(data)))); }
  insertAdjacentHTML(where, html) {
    const fragment = wrap(tree.createFragment(tree.doc(this[NODE_ID])));
    const context = /^(beforebegin|afterend)$/i.test(String(where)) ? this.parentElement || this : this;
    for (const id of tree.parseFragment(domString(html), context.localName, tree.ns(context[NODE_ID]))) tree.insert(fragment[NODE_ID], id, 0);
    insertAdjacent(this, where, fragment);
  }
  requestFullscreen(options = {}) { return requestFullscreenFor(this, options); }
  requestPointerLock() { return requestPointerLockFor(this); }
  getBoundingClientRect() { return {x: 0, y: 0, width: 0, height: 0, top: 0, left: 0, right: 0, bottom: 0}; }
  getClientRects() { return []; }
}
function insertAdjacent(element, where, node) {
  switch (String(where).toLowerCase()) {
    case 'beforebegin': { const parent = element.parentNode; if (!parent) return null; preInsert(node, parent, element, 'insertAdjacentElement'); return node; }
    case 'afterbegin': preInsert(node, element, element.firstChild, 'insertAdjacentElement'); return node;
    case 'beforeend': preInsert(node, element, null, 'insertAdjacentElement'); return node;
    case 'afterend': { const parent = element.parentNode; if (!parent) return null; preInsert(node, parent, element.nextSibling, 'insertAdjacentElement'); return node; }
    default: throw domError('SyntaxError', `Failed to execute 'insertAdjacentElement' on 'Element': The value provided ('${where}') is not one of 'beforeBegin', 'afterBegin', 'beforeEnd', or 'afterEnd'.`);
  }
}
mixin(Element, ParentNodeMembers);
mixin(Element, ChildNodeMembers);
mixin(Element, NonDocumentTypeChildNodeMembers);
mixin(CharacterData, ChildNodeMembers);
mixin(CharacterData, NonDocumentTypeChildNodeMembers);
mixin(DocumentType, ChildNodeMembers);
mixin(DocumentFragment, ParentNodeMembers);
Object.defineProperty(DocumentFragment.prototype, 'getElementById', {value: function getElementById(id) { return elementById(this, id); }, writable: true, configurable: true});
function elementById(root, id) {
  const wanted = domString(id);
  if (wanted === '') return null;
  return wrap(tree.select(root[NODE_ID], '', 'id', wanted, true)[0]);
}
class HTMLElement extends Element {
  get style() {
    if (!this._style) Object.defineProperty(this, '_style', {value: inlineStyle(this)});
    return this._style;
  }
  set style(text) { this.setAttribute('style', String(text)); }
  get title() { return this.getAttribute('title') || ''; }
  set title(value) { this.setAttribute('title', value); }
  get lang() { return this.getAttribute('lang') || ''; }
  set lang(value) { this.setAttribute('lang', value); }
  get dir() { return this.getAttribute('dir') || ''; }
  set dir(value) { this.setAttribute('dir', value); }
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
  get tabIndex() { const v = parseInt(this.getAttribute('tabindex'), 10); return Number.isNaN(v) ? (/^(a|button|input|select|textarea)$/.test(this.localName) ? 0 : -1) : v; }
  set tabIndex(v) { this.setAttribute('tabindex', String(Number(v) | 0)); }
  get dataset() {
    const element = this;
    const attribute = (key) => 'data-' + String(key).replace(/[A-Z]/g, (c) => '-' + c.toLowerCase());
    return new Proxy({}, {
      get: (t, key) => (typeof key === 'string' ? element.getAttribute(attribute(key)) ?? undefined : undefined),
      set: (t, key, value) => { element.setAttribute(attribute(key), value); return true; },
      deleteProperty: (t, key) => { element.removeAttribute(attribute(key)); return true; },
      has: (t, key) => typeof key === 'string' && element.hasAttribute(attribute(key)),
    });
  }
  get contentWindow() { const frame = tree.frame(this[NODE_ID]); return frame ? windowValue(native.frameWindow(frame)) : null; }
  // The document of a frame this document may reach (of its origin); null for another's.
  get contentDocument() {
    const window = this.contentWindow;
    if (!window) return null;
    try { return window.document || null; } catch (e) { return null; }
  }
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
  focus() { tree.setActive(this[NODE_ID]); dispatch(this, new FocusEvent('focus')); }
  blur() { if (tree.active() === this[NODE_ID]) { const body = currentDocument.body; tree.setActive(body ? body[NODE_ID] : 0); } dispatch(this, new FocusEvent('blur')); }
}
class SVGElement extends Element {
  get style() {
    if (!this._style) Object.defineProperty(this, '_style', {value: inlineStyle(this)});
    return this._style;
  }
}
class MathMLElement extends Element {}
// The HTML elements' interfaces, by the names of their elements. The interfaces carry no
// members of their own beyond these: their elements read and write their attributes.
const HTML_ELEMENT_INTERFACES = {
  HTMLAnchorElement: 'a', HTMLAreaElement: 'area', HTMLBRElement: 'br', HTMLBaseElement: 'base', HTMLBodyElement: 'body',
  HTMLButtonElement: 'button', HTMLCanvasElement: 'canvas', HTMLDListElement: 'dl', HTMLDataElement: 'data',
  HTMLDataListElement: 'datalist', HTMLDetailsElement: 'details', HTMLDialogElement: 'dialog', HTMLDivElement: 'div',
  HTMLEmbedElement: 'embed', HTMLFieldSetElement: 'fieldset', HTMLFormElement: 'form', HTMLHRElement: 'hr',
  HTMLHeadElement: 'head', HTMLHeadingElement: 'h1 h2 h3 h4 h5 h6', HTMLHtmlElement: 'html', HTMLIFrameElement: 'iframe',
  HTMLImageElement: 'img', HTMLInputElement: 'input', HTMLLIElement: 'li', HTMLLabelElement: 'label',
  HTMLLegendElement: 'legend', HTMLLinkElement: 'link', HTMLMapElement: 'map', HTMLMenuElement: 'menu', HTMLMetaElement: 'meta',
  HTMLMeterElement: 'meter', HTMLModElement: 'ins del', HTMLOListElement: 'ol', HTMLObjectElement: 'object',
  HTMLOptGroupElement: 'optgroup', HTMLOptionElement: 'option', HTMLOutputElement: 'output', HTMLParagraphElement: 'p',
  HTMLPictureElement: 'picture', HTMLPreElement: 'pre listing xmp', HTMLProgressElement: 'progress',
  HTMLQuoteElement: 'blockquote q', HTMLScriptElement: 'script', HTMLSelectElement: 'select', HTMLSlotElement: 'slot',
  HTMLSourceElement: 'source', HTMLSpanElement: 'span', HTMLStyleElement: 'style', HTMLTableCaptionElement: 'caption',
  HTMLTableCellElement: 'td th', HTMLTableColElement: 'col colgroup', HTMLTableElement: 'table',
  HTMLTableRowElement: 'tr', HTMLTableSectionElement: 'thead tbody tfoot', HTMLTemplateElement: 'template',
  HTMLTextAreaElement: 'textarea', HTMLTimeElement: 'time', HTMLTitleElement: 'title', HTMLTrackElement: 'track',
  HTMLUListElement: 'ul', HTMLAudioElement: 'audio', HTMLVideoElement: 'video', HTMLFrameSetElement: 'frameset',
  HTMLFrameElement: 'frame', HTMLMarqueeElement: 'marquee', HTMLFontElement: 'font', HTMLDirectoryElement: 'dir',
  HTMLParamElement: 'param',
};
// Elements of the HTML standard whose interface is HTMLElement itself; other names are unknown.
const PLAIN_HTML_ELEMENTS = new Set(('abbr acronym address article aside b basefont bdi bdo big center cite code dd dfn dt em ' +
    'figcaption figure footer header hgroup i kbd main mark nav nobr noembed noframes noscript plaintext rb rp rt rtc ' +
    'ruby s samp search section small strike strong sub summary sup tt u var wbr').split(' '));
class HTMLUnknownElement extends HTMLElement {}
const htmlElementClasses = new Map();
const domInterfaces = {HTMLUnknownElement};
for (const [name, tags] of Object.entries(HTML_ELEMENT_INTERFACES)) {
  const InterfaceClass = {[name]: class extends HTMLElement {}}[name];
  domInterfaces[name] = InterfaceClass;
  for (const tag of tags.split(' ')) htmlElementClasses.set(tag, InterfaceClass);
}
Object.defineProperty(domInterfaces.HTMLTemplateElement.prototype, 'content', {
  get() { return wrap(tree.templateContent(this[NODE_ID])); },
  enumerable: true, configurable: true,
});
function elementClass(ns, localName) {
  if (ns === HTML_NS) return htmlElementClasses.get(localName) || (PLAIN_HTML_ELEMENTS.has(localName) || localName.includes('-') ? HTMLElement : HTMLUnknownElement);
  if (ns === SVG_NS) return SVGElement;
  if (ns === MATHML_NS) return MathMLElement;
  return Element;
}
// The element createElement() makes in `document`: HTML in an HTML document (and an XHTML one).
function createElementIn(document, localName) {
  const name = domString(localName);
  checkName(name);
  const html = document[NODE_ID] === DOCUMENT_ID || tree.isHtml(document[NODE_ID]);
  const ns = html || tree.data(document[NODE_ID]) === 'application/xhtml+xml' ? HTML_NS : '';
  const local = html ? asciiLower(name) : name;
  return wrapNew(tree.createElement(document[NODE_ID], ns, '', local), elementClass(ns, local));
}
function createElementNSIn(document, namespace, qualifiedName) {
  const {ns, prefix, localName} = validateAndExtract(namespace, qualifiedName);
  return wrap(tree.createElement(document[NODE_ID], ns || '', prefix || '', localName));
}

// Markup: the HTML fragment serialisation of a node's subtree.
const RAW_TEXT_PARENTS = new Set(['style', 'script', 'xmp', 'iframe', 'noembed', 'noframes', 'plaintext']);
function serialize(node) {
  const out = [];
  serializeInto(node[NODE_ID], out);
  return out.join('');
}
function serializeInto(id, out) {
  const type = tree.type(id);
  if (type === TEXT_NODE || type === CDATA_SECTION_NODE) {
    const parent = tree.parent(id);
    out.push(tree.type(parent) === ELEMENT_NODE && tree.ns(parent) === HTML_NS && RAW_TEXT_PARENTS.has(tree.name(parent)) ? tree.data(id) : escapeText(tree.data(id)));
    return;
  }
  if (type === COMMENT_NODE) { out.push('<!--' + tree.data(id) + '-->'); return; }
  if (type === PROCESSING_INSTRUCTION_NODE) { out.push('<?' + tree.name(id) + ' ' + tree.data(id) + '>'); return; }
  if (type === DOCUMENT_TYPE_NODE) { out.push('<!DOCTYPE ' + tree.name(id) + '>'); return; }
  if (type !== ELEMENT_NODE) { for (const child of tree.children(id)) serializeInto(child, out); return; }
  const name = tree.ns(id) === HTML_NS || tree.ns(id) === SVG_NS || tree.ns(id) === MATHML_NS ? tree.name(id) : qualifiedNameOf(id);
  out.push('<' + name);
  const attributes = tree.attrs(id);
  for (let i = 0; i < attributes.length; i += 4) {
    const prefix = attributes[i] === XML_NS ? 'xml:' : attributes[i] === XMLNS_NS && attributes[i + 2] !== 'xmlns' ? 'xmlns:' : attributes[i] === 'http://www.w3.org/1999/xlink' ? 'xlink:' : (attributes[i + 1] ? attributes[i + 1] + ':' : '');
    out.push(' ' + prefix + attributes[i + 2] + '="' + escapeAttribute(attributes[i + 3]) + '"');
  }
  out.push('>');
  if (tree.ns(id) === HTML_NS && VOID.has(tree.name(id))) return;
  const holder = tree.ns(id) === HTML_NS && tree.name(id) === 'template' ? tree.templateContent(id) : id;
  for (const child of tree.children(holder)) serializeInto(child, out);
  out.push('</' + name + '>');
}
// Selectors: the tree parses and matches them (engine/renderer/selector.h), keeping recent
// parses; a text that is no selector list is the DOM's SyntaxError.
function invalidSelector(text) { return new DOMException(`'${text}' is not a valid selector.`, 'SyntaxError'); }
// The list's complex selectors for the cascade, each with its specificity.
function parseSelector(text) {
  const key = String(text);
  const specificities = tree.selectorSpecificities(key);
  if (specificities === null) throw invalidSelector(key);
  return specificities.map((value, index) => ({text: key, index, specificity: value}));
}
function matchChain(id, chain) { return tree.matchesSelectorAt(id, chain.text, chain.index); }
// The ids of the elements below `root` that match, in tree order.
function querySelectorAll(root, selector, firstOnly = false) {
  const found = tree.selectAll(root[NODE_ID], selector, firstOnly);
  if (found === null) throw invalidSelector(selector);
  return found;
}
function matchesSelector(element, selector) {
  const matched = tree.matchesSelector(element[NODE_ID], selector);
  if (matched === null) throw invalidSelector(selector);
  return matched;
}
function closestMatch(element, selector) {
  const found = tree.closest(element[NODE_ID], selector);
  if (found === null) throw invalidSelector(selector);
  return wrap(found);
}

// Traversal: NodeIterator and TreeWalker, over the tree by ids.
const FILTER_ACCEPT = 1, FILTER_REJECT = 2, FILTER_SKIP = 3;
const NodeFilter = Object.freeze(Object.assign(Object.create(Object.prototype), {
  FILTER_ACCEPT, FILTER_REJECT, FILTER_SKIP, SHOW_ALL: 0xFFFFFFFF, SHOW_ELEMENT: 0x1, SHOW_ATTRIBUTE: 0x2,
  SHOW_TEXT: 0x4, SHOW_CDATA_SECTION: 0x8, SHOW_ENTITY_REFERENCE: 0x10, SHOW_ENTITY: 0x20,
  SHOW_PROCESSING_INSTRUCTION: 0x40, SHOW_COMMENT: 0x80, SHOW_DOCUMENT: 0x100, SHOW_DOCUMENT_TYPE: 0x200,
  SHOW_DOCUMENT_FRAGMENT: 0x400, SHOW_NOTATION: 0x800,
}));
const traversalState = new WeakMap();
function traversalOf(object) {
  const state = traversalState.get(object);
  if (!state) throw new TypeError('Illegal invocation');
  return state;
}
function makeTraversal(Interface, root, whatToShow, filter, extra) {
  const object = Object.create(Interface.prototype);
  const show = whatToShow === undefined ? 0xFFFFFFFF : Number(whatToShow) >>> 0;
  traversalState.set(object, Object.assign({root, whatToShow: show, filter: filter === undefined ? null : filter, active: false}, extra));
  return object;
}
// The filter's answer for the node: skipped when whatToShow leaves its type out.
function filterNode(state, id) {
  if (state.active) throw domError('InvalidStateError', 'The filter is already running.');
  const type = id < 0 ? ATTRIBUTE_NODE : tree.type(id);
  if (!((state.whatToShow >>> (type - 1)) & 1)) return FILTER_SKIP;
  if (state.filter === null) return FILTER_ACCEPT;
  state.active = true;
  try {
    const filter = state.filter;
    let result;
    if (typeof filter === 'function') result = filter.call(undefined, wrap(id));
    else {
      const acceptNode = filter.acceptNode;
      if (typeof acceptNode !== 'function') throw new TypeError("The provided filter's acceptNode is not a function.");
      result = acceptNode.call(filter, wrap(id));
    }
    return Number(result) & 0xFFFF;
  } finally {
    state.active = false;
  }
}
// Tree order within `root`: the node after `id`, or before it.
function followingIn(id, root, skipChildren = false) {
  if (!skipChildren) { const first = tree.childAt(id, 0); if (first) return first; }
  for (let at = id; at && at !== root; at = tree.parent(at)) {
    const next = tree.sibling(at, 1);
    if (next) return next;
  }
  return 0;
}
function lastInclusiveDescendant(id) {
  for (let last = id; ; ) {
    const count = tree.childCount(last);
    if (!count) return last;
    last = tree.childAt(last, count - 1);
  }
}
function precedingIn(id, root) {
  if (id === root) return 0;
  const previous = tree.sibling(id, -1);
  return previous ? lastInclusiveDescendant(previous) : tree.parent(id);
}
class NodeIterator {
  constructor() { throw illegalConstructor(); }
  get root() { return wrap(traversalOf(this).root); }
  get referenceNode() { return wrap(traversalOf(this).reference); }
  get pointerBeforeReferenceNode() { return traversalOf(this).before; }
  get whatToShow() { return traversalOf(this).whatToShow; }
  get filter() { return traversalOf(this).filter; }
  nextNode() { return iterate(traversalOf(this), true); }
  previousNode() { return iterate(traversalOf(this), false); }
  detach() {}
}
function iterate(state, next) {
  let node = state.reference;
  let before = state.before;
  for (;;) {
    if (next) {
      if (!before) { node = followingIn(node, state.root); if (!node) return null; } else before = false;
    } else {
      if (before) { node = precedingIn(node, state.root); if (!node) return null; } else before = true;
    }
    if (filterNode(state, node) === FILTER_ACCEPT) break;
  }
  state.reference = node;
  state.before = before;
  return wrap(node);
}
// The iterators of this world that follow removals, held weakly.
const liveIterators = new Set();
// What a removal of `id` does to the iterators: one whose reference goes with it moves on.
function iteratorsBeforeRemoval(id) {
  for (const ref of liveIterators) {
    const iterator = ref.deref();
    if (!iterator) { liveIterators.delete(ref); continue; }
    const state = traversalOf(iterator);
    if (id === state.root || !tree.contains(id, state.reference)) continue;
    if (state.before) {
      const next = followingIn(id, state.root, true);
      if (next && tree.contains(state.root, next)) { state.reference = next; continue; }
      state.before = false;
    }
    const previous = tree.sibling(id, -1);
    state.reference = previous ? lastInclusiveDescendant(previous) : tree.parent(id);
  }
}
class TreeWalker {
  constructor() { throw illegalConstructor(); }
  get root() { return wrap(traversalOf(this).root); }
  get whatToShow() { return traversalOf(this).whatToShow; }
  get filter() { return traversalOf(this).filter; }
  get currentNode() { return wrap(traversalOf(this).current); }
  set currentNode(node) { traversalOf(this).current = nodeArgument(node, 'currentNode', 'TreeWalker', 1)[NODE_ID]; }
  parentNode() {
    const state = traversalOf(this);
    for (let node = state.current; node && node !== state.root; ) {
      node = tree.parent(node);
      if (node && filterNode(state, node) === FILTER_ACCEPT) { state.current = node; return wrap(node); }
    }
    return null;
  }
  firstChild() { return walkChildren(traversalOf(this), true); }
  lastChild() { return walkChildren(traversalOf(this), false); }
  nextSibling() { return walkSiblings(traversalOf(this), true); }
  previousSibling() { return walkSiblings(traversalOf(this), false); }
  previousNode() {
    const state = traversalOf(this);
    let node = state.current;
    while (node !== state.root) {
      let sibling = tree.sibling(node, -1);
      while (sibling) {
        node = sibling;
        let result = filterNode(state, node);
        while (result !== FILTER_REJECT && tree.childCount(node)) {
          node = tree.childAt(node, tree.childCount(node) - 1);
          result = filterNode(state, node);
        }
        if (result === FILTER_ACCEPT) { state.current = node; return wrap(node); }
        sibling = tree.sibling(node, -1);
      }
      if (node === state.root || !tree.parent(node)) return null;
      node = tree.parent(node);
      if (filterNode(state, node) === FILTER_ACCEPT) { state.current = node; return wrap(node); }
    }
    return null;
  }
  nextNode() {
    const state = traversalOf(this);
    let node = state.current;
    let result = FILTER_ACCEPT;
    for (;;) {
      while (result !== FILTER_REJECT && tree.childCount(node)) {
        node = tree.childAt(node, 0);
        result = filterNode(state, node);
        if (result === FILTER_ACCEPT) { state.current = node; return wrap(node); }
      }
      let sibling = 0;
      for (let temporary = node; temporary; temporary = tree.parent(temporary)) {
        if (temporary === state.root) return null;
        sibling = tree.sibling(temporary, 1);
        if (sibling) break;
      }
      if (!sibling) return null;
      node = sibling;
      result = filterNode(state, node);
      if (result === FILTER_ACCEPT) { state.current = node; return wrap(node); }
    }
  }
}
function walkChildren(state, first) {
  let node = first ? tree.childAt(state.current, 0) : tree.childAt(state.current, tree.childCount(state.current) - 1);
  while (node) {
    const result = filterNode(state, node);
    if (result === FILTER_ACCEPT) { state.current = node; return wrap(node); }
    if (result === FILTER_SKIP) {
      const child = first ? tree.childAt(node, 0) : tree.childAt(node, tree.childCount(node) - 1);
      if (child) { node = child; continue; }
    }
    for (;;) {
      const sibling = tree.sibling(node, first ? 1 : -1);
      if (sibling) { node = sibling; break; }
      const parent = tree.parent(node);
      if (!parent || parent === state.root || parent === state.current) return null;
      node = parent;
    }
  }
  return null;
}
function walkSiblings(state, next) {
  let node = state.current;
  if (node === state.root) return null;
  for (;;) {
    let sibling = tree.sibling(node, next ? 1 : -1);
    while (sibling) {
      node = sibling;
      const result = filterNode(state, node);
      if (result === FILTER_ACCEPT) { state.current = node; return wrap(node); }
      sibling = next ? tree.childAt(node, 0) : tree.childAt(node, tree.childCount(node) - 1);
      if (result === FILTER_REJECT || !sibling) sibling = tree.sibling(node, next ? 1 : -1);
    }
    node = tree.parent(node);
    if (!node || node === state.root) return null;
    if (filterNode(state, node) === FILTER_ACCEPT) return null;
  }
}
function createNodeIterator(root, whatToShow, filter) {
  const node = nodeArgument(root, 'createNodeIterator', 'Document', 1);
  const iterator = makeTraversal(NodeIterator, node[NODE_ID], whatToShow, filter, {reference: node[NODE_ID], before: true});
  liveIterators.add(new WeakRef(iterator));
  return iterator;
}
function createTreeWalker(root, whatToShow, filter) {
  const node = nodeArgument(root, 'createTreeWalker', 'Document', 1);
  return makeTraversal(TreeWalker, node[NODE_ID], whatToShow, filter, {current: node[NODE_ID]});
}

// Documents: the frame's own (DOCUMENT_ID), and those scripts make, which have no window.
function isFrameDocument(document) { return document[NODE_ID] === DOCUMENT_ID; }
class Document extends Node {
  constructor() { super(() => tree.createDocument(false, 'application/xml')); }
  get implementation() {
    if (!this._implementation) Object.defineProperty(this, '_implementation', {value: makeImplementation(this)});
    return this._implementation;
  }
  get URL() { return isFrameDocument(this) ? tree.url() : 'about:blank'; }
  get documentURI() { return this.URL; }
  get compatMode() { return tree.isHtml(this[NODE_ID]) && !this.doctype && isFrameDocument(this) ? 'BackCompat' : 'CSS1Compat'; }
  get characterSet() { return 'UTF-8'; }
  get charset() { return 'UTF-8'; }
  get inputEncoding() { return 'UTF-8'; }
  get contentType() { return tree.data(this[NODE_ID]); }
  get doctype() { return wrap(tree.children(this[NODE_ID]).find((id) => tree.type(id) === DOCUMENT_TYPE_NODE)); }
  get documentElement() { return wrap(elementChildren(this[NODE_ID])[0]); }
  get readyState() { return isFrameDocument(this) ? tree.readyState() : 'complete'; }
  get activeElement() { return isFrameDocument(this) ? wrap(tree.active()) : null; }
  get baseURI() {
    const base = wrap(tree.select(this[NODE_ID], 'base', 'href', undefined, true)[0]);
    const url = isFrameDocument(this) ? this.URL : currentDocument.URL;
    return base ? (native.resolve(url, base.getAttribute('href')) || url) : url;
  }
  get head() { return wrap(htmlChild(this, 'head')); }
  get body() { return wrap(htmlChild(this, 'body') || htmlChild(this, 'frameset')); }
  get title() {
    const element = wrap(tree.select(this[NODE_ID], 'title', '', undefined, true)[0]);
    return element ? element.textContent.replace(/[\t\n\f\r ]+/g, ' ').trim() : '';
  }
  set title(value) {
    let element = wrap(tree.select(this[NODE_ID], 'title', '', undefined, true)[0]);
    if (!element) {
      const head = this.head;
      if (!head) return;
      element = this.createElement('title');
      head.appendChild(element);
    }
    element.textContent = value;
  }
  get styleSheets() { return isFrameDocument(this) ? styleSheets().sheets.slice() : []; }
  get hidden() { return tree.hidden(); }
  get visibilityState() { return tree.hidden() ? 'hidden' : 'visible'; }
  get defaultView() { return isFrameDocument(this) ? global : null; }
  get cookie() { return ''; }
  set cookie(value) {}
  hasFocus() { return isFrameDocument(this) && !tree.hidden(); }
  createElement(localName) { needArguments(arguments.length, 1, 'createElement', 'Document'); return createElementIn(this, localName); }
  createElementNS(namespace, qualifiedName) { needArguments(arguments.length, 2, 'createElementNS', 'Document'); return createElementNSIn(this, namespace, qualifiedName); }
  createTextNode(data) { needArguments(arguments.length, 1, 'createTextNode', 'Document'); return wrapNew(tree.createData(this[NODE_ID], TEXT_NODE, domString(data)), Text); }
  createCDATASection(data) {
    needArguments(arguments.length, 1, 'createCDATASection', 'Document');
    if (tree.isHtml(this[NODE_ID])) throw domError('NotSupportedError', "Failed to execute 'createCDATASection' on 'Document': This operation is not supported for HTML documents.");
    const text = domString(data);
    if (text.includes(']]>')) throw domError('InvalidCharacterError', "Failed to execute 'createCDATASection' on 'Document': String cannot contain ']]>' since that is the end delimiter of a CData section.");
    return wrap(tree.createData(this[NODE_ID], CDATA_SECTION_NODE, text));
  }
  createComment(data) { needArguments(arguments.length, 1, 'createComment', 'Document'); return wrap(tree.createData(this[NODE_ID], COMMENT_NODE, domString(data))); }
  createProcessingInstruction(target, data) {
    needArguments(arguments.length, 2, 'createProcessingInstruction', 'Document');
    const name = domString(target);
    const text = domString(data);
    checkName(name);
    if (text.includes('?>')) throw domError('InvalidCharacterError', "Failed to execute 'createProcessingInstruction' on 'Document': The data provided contains '?>'.");
    return wrap(tree.createPI(this[NODE_ID], name, text));
  }
  createDocumentFragment() { return wrap(tree.createFragment(this[NODE_ID])); }
  createAttribute(localName) {
    needArguments(arguments.length, 1, 'createAttribute', 'Document');
    const name = domString(localName);
    checkName(name);
    return makeAttr(this[NODE_ID], null, null, tree.isHtml(this[NODE_ID]) ? asciiLower(name) : name, '');
  }
  createAttributeNS(namespace, qualifiedName) {
    needArguments(arguments.length, 2, 'createAttributeNS', 'Document');
    const {ns, prefix, localName} = validateAndExtract(namespace, qualifiedName);
    return makeAttr(this[NODE_ID], ns, prefix, localName, '');
  }
  createEvent(interfaceName) {
    needArguments(arguments.length, 1, 'createEvent', 'Document');
    const EventClass = CREATE_EVENT_INTERFACES[asciiLower(domString(interfaceName))];
    if (!EventClass) throw domError('NotSupportedError', `Failed to execute 'createEvent' on 'Document': The provided event type ('${interfaceName}') is invalid.`);
    return uninitializedEvent(EventClass);
  }
  importNode(node, deep = false) {
    if (isForeignNode(node)) return importForeignNode(this, node, !!deep);
    const source = nodeArgument(node, 'importNode', 'Document', 1);
    if (!(source instanceof Attr) && tree.type(source[NODE_ID]) === DOCUMENT_NODE) throw domError('NotSupportedError', "Failed to execute 'importNode' on 'Document': The node provided is a document, which may not be imported.");
    return cloneInto(source, !!deep, this[NODE_ID]);
  }
  adoptNode(node) {
    const source = nodeArgument(node, 'adoptNode', 'Document', 1);
    if (source instanceof Attr) {
      const state = attrOf(source);
      if (state.element) removeAttributeNode(wrap(state.element), source);
      state.document = this[NODE_ID];
      return source;
    }
    if (tree.type(source[NODE_ID]) === DOCUMENT_NODE) throw domError('NotSupportedError', "Failed to execute 'adoptNode' on 'Document': The node provided is a document, which may not be adopted.");
    if (tree.parent(source[NODE_ID])) removeNode(source);
    tree.adopt(source[NODE_ID], this[NODE_ID]);
    return source;
  }
  getElementById(id) { needArguments(arguments.length, 1, 'getElementById', 'Document'); return elementById(this, id); }
  createNodeIterator(root, whatToShow, filter) { needArguments(arguments.length, 1, 'createNodeIterator', 'Document'); return createNodeIterator(root, whatToShow, filter); }
  createTreeWalker(root, whatToShow, filter) { needArguments(arguments.length, 1, 'createTreeWalker', 'Document'); return createTreeWalker(root, whatToShow, filter); }
  // The classic script element whose script runs now; null between scripts and in modules.
  get currentScript() { return isFrameDocument(this) ? currentScriptElement : null; }
  getElementsByName(name) {
    const wanted = domString(name);
    return makeLiveList(NodeList.prototype, descendantElements(this[NODE_ID], (id) => tree.ns(id) === HTML_NS && tree.attr(id, 'name') === wanted), false);
  }
  write(...texts) { writeDocument(texts.map(String).join('')); }
  writeln(...texts) { writeDocument(texts.map(String).join('') + '\n'); }
  get fullscreenElement() { return fullscreen.element; }
  get fullscreenEnabled() { return true; }
  get fullscreen() { return fullscreen.element !== null; }
  exitFullscreen() { return exitFullscreen(); }
  get pointerLockElement() { return pointerLock.element; }
  exitPointerLock() { if (pointerLock.element) native.pointerLock(false, false); }
}
mixin(Document, ParentNodeMembers);
class XMLDocument extends Document {}
// The child of the document element named `name`, for head and body.
function htmlChild(document, name) {
  const root = elementChildren(document[NODE_ID])[0];
  if (!root || tree.name(root) !== 'html' || tree.ns(root) !== HTML_NS) return 0;
  return elementChildren(root).find((id) => tree.name(id) === name && tree.ns(id) === HTML_NS) || 0;
}

// document.implementation.
class DOMImplementation {
  constructor() { throw illegalConstructor(); }
  createDocumentType(qualifiedName, publicId, systemId) {
    needArguments(arguments.length, 3, 'createDocumentType', 'DOMImplementation');
    const name = domString(qualifiedName);
    checkName(name);
    if (!XML_QNAME.test(name)) throw domError('InvalidCharacterError', `'${name}' is not a valid qualified name.`);
    return wrap(tree.createDoctype(implementationDocument(this)[NODE_ID], name, domString(publicId), domString(systemId)));
  }
  createDocument(namespace, qualifiedName, doctype = null) {
    needArguments(arguments.length, 2, 'createDocument', 'DOMImplementation');
    const ns = namespace === null || namespace === undefined ? '' : String(namespace);
    const contentType = ns === HTML_NS ? 'application/xhtml+xml' : ns === SVG_NS ? 'image/svg+xml' : 'application/xml';
    const document = wrap(tree.createDocument(false, contentType));
    const name = qualifiedName === null ? '' : domString(qualifiedName);
    const element = name === '' ? null : createElementNSIn(document, namespace, name);
    if (doctype !== null && doctype !== undefined) document.appendChild(nodeArgument(doctype, 'createDocument', 'DOMImplementation', 3));
    if (element) document.appendChild(element);
    return document;
  }
  createHTMLDocument(title) {
    const document = wrap(tree.createDocument(true, 'text/html'));
    document.appendChild(wrap(tree.createDoctype(document[NODE_ID], 'html', '', '')));
    const html = createElementIn(document, 'html');
    document.appendChild(html);
    html.appendChild(createElementIn(document, 'head'));
    if (title !== undefined) {
      const element = createElementIn(document, 'title');
      element.appendChild(document.createTextNode(title));
      html.firstChild.appendChild(element);
    }
    html.appendChild(createElementIn(document, 'body'));
    return document;
  }
  hasFeature() { return true; }
}
function makeImplementation(document) {
  const implementation = Object.create(DOMImplementation.prototype);
  Object.defineProperty(implementation, '_document', {value: document});
  return implementation;
}
function implementationDocument(implementation) {
  const document = implementation && implementation._document;
  if (!(document instanceof Document)) throw new TypeError('Illegal invocation');
  return document;
}

// Interface objects as scripts see them: their names as the tag of their objects.
Object.assign(domInterfaces, {
  DOMException, Event, CustomEvent, MessageEvent, UIEvent, FocusEvent, MouseEvent, KeyboardEvent, WheelEvent, ErrorEvent,
  PromiseRejectionEvent, BeforeUnloadEvent, EventTarget, AbortController, AbortSignal, Node, NodeList, HTMLCollection,
  CharacterData, Text, CDATASection, Comment, ProcessingInstruction, DocumentType, DocumentFragment, Attr, NamedNodeMap,
  DOMTokenList, Element, HTMLElement, SVGElement, MathMLElement, Document, XMLDocument, DOMImplementation,
  NodeIterator, TreeWalker,
});
// NodeFilter is a callback interface: an object of constants, not a constructor.
domInterfaces.NodeFilter = NodeFilter;
for (const [name, InterfaceClass] of Object.entries(domInterfaces)) {
  if (name === 'NodeFilter') continue;
  Object.defineProperty(InterfaceClass.prototype, Symbol.toStringTag, {value: name, configurable: true});
}

// The document, and the tree changes the engine follows.
wrappingId = DOCUMENT_ID;
const currentDocument = new Document();
function writeDocument(html) {
  if (tree.write(html) === 2) native.log(2, WRITE_IGNORED, 0, documentUrl);
}
const WRITE_IGNORED = 'document.write() was ignored: the document is no longer being parsed and has not finished loading.';
function connected(node) { return tree.connected(node[NODE_ID]); }
// The node (when it is an element) and the elements below it that ask something of the engine.
const ENGINE_ELEMENTS = 'iframe fencedframe script title link';
function engineElements(node, names = ENGINE_ELEMENTS) {
  const id = node[NODE_ID];
  const own = tree.type(id) === ELEMENT_NODE && tree.ns(id) === HTML_NS && ` ${names} `.includes(` ${tree.name(id)} `);
  return wrapAll((own ? [id] : []).concat(tree.select(id, names, '', undefined, false)));
}
function nodeInserted(node) {
  if (!connected(node)) return;
  engineElements(node).forEach((element) => {
    if (isFrameOwner(element)) attachFrame(element);
    else if (element.localName === 'script') runScriptElement(element);
    else if (element.localName === 'title') updateTitle();
    else if (isStyleSheetLink(element)) loadStyleSheet(element);
  });
  scheduleDraggableRegions();
  if (node.nodeType === 3 && node.parentNode && node.parentNode.localName === 'title') updateTitle();
}
function nodeRemoved(node) {
  engineElements(node, 'iframe fencedframe').forEach((element) => {
    const frame = tree.frame(element[NODE_ID]);
    if (frame) { tree.setFrame(element[NODE_ID], 0); native.detachFrame(frame); }
  });
  updateTitle();
  scheduleDraggableRegions();
}
function attributeChanged(element, name) {
  if (!connected(element)) return;
  if (name === 'style' || name === 'class' || name === 'id') scheduleDraggableRegions();
  const frame = tree.frame(element[NODE_ID]);
  if (isFrameOwner(element) && name === 'src' && frame) native.navigateFrame(frame, element.src || 'about:blank');
}
let lastTitle = null;
function updateTitle() {
  const title = currentDocument.title;
  if (title !== lastTitle) { lastTitle = title; native.title(title); }
}
// <iframe> and <fencedframe>: elements whose content is a frame of its own. The main process
// keeps a fenced frame cut off from its page's permissions; its window is the top of a tree of its
// own, out of its embedder's frames.
function isFrameOwner(element) { return element.localName === 'iframe' || element.localName === 'fencedframe'; }
function attachFrame(element) {
  if (tree.frame(element[NODE_ID])) return;
  const src = element.getAttribute('src');
  const fenced = element.localName === 'fencedframe';
  tree.setFrame(element[NODE_ID], native.createFrame(fenced ? '' : element.getAttribute('name') || '', src === null || src === '' ? '' : element.src, fenced));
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
  if (tree.scriptStarted(element[NODE_ID])) return;
  tree.setScriptStarted(element[NODE_ID]);
  const type = (element.getAttribute('type') || '').trim().toLowerCase();
  if (type && !['text/javascript', 'application/javascript', 'module'].includes(type)) return;
  const src = element.getAttribute('src');
  if (src !== null) {
    const url = element.src;
    const resource = native.fetch(url, 'script');
    if (!resource) {
      native.log(3, `Failed to load resource: ${url}`, 0, documentUrl);
      dispatch(element, new Event('error'));
      return;
    }
    runClassicScript(element, resource, url);
    dispatch(element, new Event('load'));
    return;
  }
  runClassicScript(element, element.textContent, documentUrl);
}
// document.currentScript is the element while its classic script runs (a module's is null).
let currentScriptElement = null;
function runClassicScript(element, source, url) {
  const outer = currentScriptElement;
  currentScriptElement = (element.getAttribute('type') || '').trim().toLowerCase() === 'module' ? null : element;
  try {
    native.run(source, url, 1);
  } finally {
    currentScriptElement = outer;
  }
}

// The window.
const windowTarget = global;
// A node's event path goes up its tree, then to the window for the frame's document (but for a
// load event, which stops at the document).
events.setHooks({
  parentOf(target, event) {
    if (!(target instanceof Node)) return null;
    if (target[NODE_ID] === DOCUMENT_ID) return eventOf(event).type === 'load' ? null : windowTarget;
    return target.parentNode;
  },
  reportError(error) { reportError(error, documentUrl, 0); },
  listenersChanged(target) { if (target === windowTarget && isMainWorld) updateUnloadHandlers(); },
  dispatched(target, event) { if (eventOf(event).type === 'click' && target instanceof Element && !eventOf(event).canceled) activateLink(target, event); },
  setTimer(callback, delay) { addTimer(callback, delay, [], false); },
});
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

// The script engine's own console reports each call to its inspector (DevTools clients hear
// them as Runtime.consoleAPICalled); the engine's console message goes as before.
const engineConsole = global.console;
const console = {};
for (const [name, level] of Object.entries(LEVELS)) {
  const engineMethod = engineConsole && engineConsole[name];
  console[name] = (...args) => {
    if (engineMethod) engineMethod.apply(engineConsole, args);
    native.log(level, args.map(stringify).join(' '), 0, documentUrl);
  };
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
  native.navigate(target, !!replace, hasTransientActivation());
}
function setDocumentUrl(url, replace) {
  native.sameDocument(url, !!replace);
}

const location = {
  get href() { return currentUrl(); },
  set href(url) { navigateTo(url, false); },
  assign(url) { navigateTo(url, false); },
  replace(url) { navigateTo(url, true); },
  reload() { native.navigate(currentUrl(), true, hasTransientActivation()); },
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

// Requests the page makes of its embedder, and their answers (the hooks below).

// The user's activation of the document: an input event of the user, or the embedder acting on
// the user's behalf. Requests made within a few seconds of it carry a user gesture (transient
// activation); opening a popup uses it up, so that one click opens one window. Kept on a clock
// read before any page script could replace it.
const TRANSIENT_ACTIVATION_MS = 5000;
const activationClock = Date.now;
let lastActivation = -Infinity;
// Whether the user ever activated the document.
let stickyActivation = false;
function hasTransientActivation() {
  const since = activationClock() - lastActivation;
  return since >= 0 && since < TRANSIENT_ACTIVATION_MS;
}
function activate() { lastActivation = activationClock(); stickyActivation = true; }
function consumeActivation() { lastActivation = -Infinity; }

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
    native.pointerLock(true, hasTransientActivation());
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
    focus() { native.focusWindow(nodeId, hasTransientActivation()); },
    blur() {},
    postMessage(message, options, transfer) {
      const refused = native.postToWindow(nodeId, message, targetOriginOf(options, native.origin()), transferOf(options, transfer));
      if (refused) throw portRefusal(refused[0], refused[1], 'Window', refused[2]);
    },
  };
  const location = crossOriginLocation((url, replace) => native.navigateWindow(nodeId, url, replace, hasTransientActivation()));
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
    const location = crossOriginLocation((url, replace) => native.navigateFrameTo(routingId, url, hasTransientActivation(), replace));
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
  if (!sender || sender[0] === global) return hasTransientActivation();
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
  if (disposition !== 1) { native.openUrl(link.href, disposition, hasTransientActivation()); return; }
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
  if (frameId >= 0) { native.navigateFrameTo(frameId, resolved, hasTransientActivation()); return windowValue(native.windowOf(frameId)); }
  const featuresText = features === undefined || features === null ? '' : String(features);
  // Features beyond the opener switches ask for a popup; none, for a new tab (the engine's
  // dispositions).
  const popup = featuresText.split(/[\s,]+/).some((item) => item && !/^no(opener|referrer)(=|$)/i.test(item));
  // As browsers do: a new window only for the user's own gesture, and one per gesture.
  if (!hasTransientActivation()) {
    native.log(2, `Blocked opening '${resolved}' in a new window: the page was not activated by the user.`, 0, '');
    return null;
  }
  consumeActivation();
  return remoteWindow(native.openWindow(resolved, name, featuresText, popup ? 5 : 3, true));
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
      native.mediaAccess(id, audio, video, hasTransientActivation());
    });
  },
  getDisplayMedia(options = {}) {
    const video = options.video === undefined ? true : !!options.video;
    const audio = !!options.audio;
    if (!video) return Promise.reject(new TypeError("Failed to execute 'getDisplayMedia' on 'MediaDevices': video must be requested"));
    return new Promise((resolve, reject) => {
      const id = nextMedia++;
      pendingMedia.set(id, {resolve, reject, kinds: [audio && 'audio', 'video'].filter(Boolean)});
      native.mediaAccess(id, audio, video, hasTransientActivation(), true);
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
  const text = href ? native.fetch(href, 'link') : null;
  tree.setResource(link[NODE_ID], text === null ? '' : text);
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
function specificity(chain) { return chain.specificity; }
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
// Another origin's sheet styles the document, but its text stays that origin's: its rules are
// not the page's to read.
class CSSStyleSheet {
  constructor(ownerNode, href, rules) { this.ownerNode = ownerNode; this.href = href; this.disabled = false; this._rules = rules; }
  get rules() { return this.cssRules; }
  get cssRules() {
    if (this.href !== null && !native.isSameOrigin(this.href)) throw new DOMException("Failed to read the 'cssRules' property from 'CSSStyleSheet': Cannot access rules", 'SecurityError');
    return this._rules.map((rule) => ({selectorText: rule.selectorText, style: new CSSStyleDeclaration(rule.declarations), get cssText() { return `${rule.selectorText} { ${this.style.cssText} }`; }}));
  }
}
// The document's sheets, parsed again only when their texts changed.
let sheetCache = {signature: null, sheets: [], injected: []};
function styleSheets() {
  const sources = [];
  for (const id of tree.select(DOCUMENT_ID, 'style link', '', undefined, false)) {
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
      for (const chain of rule.chains) if (matchChain(element[NODE_ID], chain)) best = Math.max(best, specificity(chain));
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
  for (const id of tree.select(DOCUMENT_ID, '', 'style', undefined, false)) if (/app-region/i.test(tree.attr(id, 'style') || '')) return true;
  return false;
}
function reportDraggableRegions() {
  const regions = [];
  if (documentMentionsRegions()) {
    wrapAll(tree.elements(DOCUMENT_ID)).forEach((element) => {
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
const TEXT_INPUT_TYPES = new Set(['', 'text', 'search', 'url', 'tel', 'email', 'password']);
function isTextField(element) {
  if (!element || !element.localName) return false;
  if (element.localName === 'textarea') return true;
  return element.localName === 'input' && TEXT_INPUT_TYPES.has((element.getAttribute('type') || '').toLowerCase());
}
// Typing into a text field; the editing script (editing.h) gives the caret-aware one.
let typeIntoField = (field, text) => {
  field.value = field.value + text;
  dispatchInEveryWorld(field, new Event('input', {bubbles: true}), {bubbles: true});
};

// localStorage and sessionStorage: every call asks the main process, which keeps the items of the
// document's origin (its local storage in the page's session, its session storage in the page).
const STORAGE_KIND = Symbol('storage kind');
const STORAGE_NAMES = ['localStorage', 'sessionStorage'];
const STORAGE_OK = 0, STORAGE_NONE = 1, STORAGE_QUOTA = 2, STORAGE_DENIED = 3;
function storageDenied(kind) {
  return new DOMException(`Failed to read the '${STORAGE_NAMES[kind]}' property from 'Window': Access is denied for this document.`, 'SecurityError');
}
function storageCall(storage, method, operation, index, key, value) {
  const kind = storage[STORAGE_KIND];
  const [status, number, text] = native.storage(kind, operation, index, key, value);
  if (status === STORAGE_QUOTA)
    throw new DOMException(`Failed to execute '${method}' on 'Storage': Setting the value of '${key}' exceeded the quota.`, 'QuotaExceededError');
  if (status === STORAGE_DENIED)
    throw storageDenied(kind);
  if (status !== STORAGE_OK && status !== STORAGE_NONE)
    throw new DOMException(`Failed to execute '${method}' on 'Storage': The storage cannot be reached.`, 'UnknownError');
  if (status === STORAGE_NONE)
    return null;
  return operation === 0 ? number : text;
}
function storageArguments(method, args, count) {
  if (args.length < count)
    throw new TypeError(`Failed to execute '${method}' on 'Storage': ${count} argument${count > 1 ? 's' : ''} required, but only ${args.length} present.`);
}
function storageOf(value) {
  if (!value || !(STORAGE_KIND in value)) throw new TypeError('Illegal invocation');
  return value;
}
class Storage {
  constructor() { throw illegalConstructor(); }
  get length() { return storageCall(storageOf(this), 'length', 0, 0, '', ''); }
  key(...args) {
    storageArguments('key', args, 1);
    const index = Number(args[0]);
    if (!Number.isFinite(index) || index < 0 || index >= 2 ** 31) return null;
    return storageCall(storageOf(this), 'key', 1, Math.trunc(index), '', '');
  }
  getItem(...args) { storageArguments('getItem', args, 1); return storageCall(storageOf(this), 'getItem', 2, 0, String(args[0]), ''); }
  setItem(...args) { storageArguments('setItem', args, 2); storageCall(storageOf(this), 'setItem', 3, 0, String(args[0]), String(args[1])); }
  removeItem(...args) { storageArguments('removeItem', args, 1); storageCall(storageOf(this), 'removeItem', 4, 0, String(args[0]), ''); }
  clear() { storageCall(storageOf(this), 'clear', 5, 0, '', ''); }
}
function storageKeys(storage) {
  const keys = [];
  for (let index = 0, length = storage.length; index < length; index++) keys.push(storage.key(index));
  return keys;
}
// Items read and written as properties too (localStorage.theme = 'dark'), as a browser's do; the
// methods and the symbol keys stay the object's own.
function makeStorage(kind) {
  const target = Object.create(Storage.prototype);
  Object.defineProperty(target, STORAGE_KIND, {value: kind});
  const isItemName = (property) => typeof property === 'string' && !(property in Storage.prototype);
  const storage = new Proxy(target, {
    get(object, property, receiver) {
      if (!isItemName(property)) return Reflect.get(object, property, receiver === storage ? object : receiver);
      return storage.getItem(property) ?? undefined;
    },
    set(object, property, value) {
      if (!isItemName(property)) return Reflect.set(object, property, value);
      storage.setItem(property, value);
      return true;
    },
    has(object, property) { return isItemName(property) ? storage.getItem(property) !== null : Reflect.has(object, property); },
    deleteProperty(object, property) {
      if (!isItemName(property)) return Reflect.deleteProperty(object, property);
      storage.removeItem(property);
      return true;
    },
    ownKeys(object) { return [...storageKeys(storage), ...Reflect.ownKeys(object)]; },
    getOwnPropertyDescriptor(object, property) {
      if (!isItemName(property)) return Reflect.getOwnPropertyDescriptor(object, property);
      const value = storage.getItem(property);
      return value === null ? undefined : {value, writable: true, enumerable: true, configurable: true};
    },
    defineProperty(object, property, descriptor) {
      if (!isItemName(property)) return Reflect.defineProperty(object, property, descriptor);
      storage.setItem(property, descriptor.value);
      return true;
    },
  });
  return storage;
}
const storages = [];
// Reading window.localStorage asks the main process nothing: only the object's methods and item
// properties do, so that code walking the window's properties (a page's own, or Node's set-up of a
// page given Node) never waits on the main process for storage it does not use.
function windowStorage(kind) {
  // A document whose URL has no origin has no storage (a data: page); a file: page's URL has
  // the one origin of file: pages, by which the main process keeps their storage.
  if (native.urlPart(currentUrl(), 'origin') === 'null') throw storageDenied(kind);
  return storages[kind] ??= makeStorage(kind);
}

const properties = {
  window: global, self: global, document: currentDocument, console, history,
  navigator: {userAgent: native.userAgent(), language: 'en-US', languages: ['en-US'], onLine: true, platform: 'Win32', cookieEnabled: false, keyboard, mediaDevices, permissions, setAppBadge, clearAppBadge,
              userActivation: {get isActive() { return hasTransientActivation(); }, get hasBeenActive() { return stickyActivation; }}},
  name: native.frameName(),
  ...domInterfaces, CSSStyleDeclaration, CSSStyleSheet, Storage, MessagePort, MessageChannel, MediaStream, MediaStreamTrack,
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
// The document's own origin: "null" for an opaque one, as a file: document's is unless its page
// lets files read each other.
Object.defineProperty(global, 'origin', {get() { return native.origin(); }, configurable: true, enumerable: true});
for (const [kind, name] of STORAGE_NAMES.entries())
  Object.defineProperty(global, name, {get() { return windowStorage(kind); }, configurable: true, enumerable: true});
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
  const id = target === windowTarget ? 0 : target[NODE_ID];
  const kind = event instanceof KeyboardEvent ? 'KeyboardEvent' : event instanceof WheelEvent ? 'WheelEvent' :
      event instanceof MouseEvent ? 'MouseEvent' : 'Event';
  if (tree.shareNodeEvent(id, kind, event.type, JSON.stringify(init))) cancel(eventOf(event));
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
  const event = type === 'beforeunload' ? new BeforeUnloadEvent(type, {cancelable}) : new Event(type, {cancelable});
  dispatch(windowTarget, event);
  if (type === 'unload') timers.clear();
  const cancelled = event.defaultPrevented ||
      (type === 'beforeunload' && event.returnValue !== '' && event.returnValue !== undefined && event.returnValue !== null);
  const cancelledElsewhere = isMainWorld && tree.shareEvent(WINDOW_TARGET, type, false, cancelable);
  return cancelled || cancelledElsewhere;
}

// What live ranges (range.h) do when text is split or merged, between the steps of it.
let rangeSteps = null;

// The hooks the render frame calls, and those the web interfaces use (web_interfaces.h).
return {
  // The events of this global (event_script.h), for the web interfaces that build on them.
  events,
  setRangeSteps(steps) { rangeSteps = steps; },
  // The editing script's: what typing does, and the DOM's ways that it uses.
  setTyping(type) { typeIntoField = type; },
  isTextField,
  dispatchInEveryWorld,
  defineElementClass(localName, ElementClass) { htmlElementClasses.set(localName, ElementClass); },
  // This world's node of an id (null for 0), a node's id (0 for what is no node of the tree, -1
  // for an attribute), and a static NodeList of ids.
  wrap,
  nodeIdOf(value) { return value instanceof Node ? value[NODE_ID] : 0; },
  staticNodeList(ids) { return makeStaticList(NodeList.prototype, ids); },
  // Whether node `a` comes before node `b` (of one tree) in tree order, by ids.
  precedes,
  attributeChangedSymbol,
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
    const icons = wrapAll(tree.select(DOCUMENT_ID, 'link', 'rel', undefined, false)).filter((link) => link.getAttribute('rel').toLowerCase().split(/\s+/).includes('icon'));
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
  // A child frame's document has loaded: its element fires load.
  frameLoaded(routingId) {
    for (const id of tree.select(DOCUMENT_ID, 'iframe fencedframe', '', undefined, false)) if (tree.frame(id) === routingId) dispatch(wrap(id), new Event('load'));
  },
  frameElementOf(routingId) {
    let found = null;
    for (const id of tree.select(DOCUMENT_ID, 'iframe fencedframe', '', undefined, false)) if (tree.frame(id) === routingId) found = wrap(id);
    return found;
  },
  fullscreenChanged,
  pointerLockResult,
  pointerLockLost,
  userActivated() { activate(); },
  keyboardLockResult,
  mediaAccessResult,
  fileChooserResult,
  dispatchKey(type, modifiers, keyCode, text) {
    const eventType = type === 7 || type === 8 ? 'keydown' : type === 9 ? 'keyup' : type === 10 ? 'keypress' : null;
    if (!eventType) return false;
    const key = text && text >= ' ' ? text : (KEY_NAMES[keyCode] || 'Unidentified');
    const event = new KeyboardEvent(eventType, {bubbles: true, cancelable: true, key, keyCode,
        shiftKey: !!(modifiers & 1), ctrlKey: !!(modifiers & 2), altKey: !!(modifiers & 4), metaKey: !!(modifiers & 8), repeat: !!(modifiers & 32)});
    if (eventType !== 'keyup' && key !== 'Escape') activate();
    const target = inputTarget();
    dispatchInEveryWorld(target, event, {bubbles: true, cancelable: true, key, keyCode, shiftKey: event.shiftKey, ctrlKey: event.ctrlKey, altKey: event.altKey, metaKey: event.metaKey, repeat: event.repeat});
    // A character the page let through goes into the text field that has the focus, in place of
    // its selection (editing.h), which hears input.
    if (eventType === 'keypress' && !event.defaultPrevented && text && text >= ' ' && isTextField(target))
      typeIntoField(target, text);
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
    if (pressed) activate();
    dispatchInEveryWorld(target, event, init);
    // A left button released over what it pressed clicks it.
    if (eventType === 'mouseup' && button === 0 && pressedTarget === target)
      dispatchInEveryWorld(target, new MouseEvent('click', init), init);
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
    const event = new PromiseRejectionEvent('unhandledrejection', {cancelable: true, reason, promise});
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
