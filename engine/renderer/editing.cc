/*
 * Runs a script in a frame document's context that turns numbered editing commands into changes of
 * a text field's value or of the document's Selection. The script's editCommand picks the target
 * by focus: a focused text field goes to fieldCommand, anything else to documentCommand, while
 * undo and redo go straight to travel and ignore the focus. Changes of text or markup on both
 * paths pass through edit, which compares the target's state before and after, records a step,
 * empties the redo steps and fires input. A field's selection sits in a WeakMap and counts only
 * while the value stored with it still equals the field's.
 */
#include "engine/renderer/editing.h"

#include "engine/renderer/web_interfaces.h"

namespace content {

namespace {

// The editing script: a function (DOM hooks). The commands' numbers are mojom::EditCommand's.
const char kEditingScript[] = R"JS(
(function (dom) {
'use strict';
const global = globalThis;
const document = global.document;
const {Event, Node, Element, Document, Range, Selection, HTMLElement} = global;
if (!document || !Selection) return;
const selection = global.getSelection();
// The operations editing uses, taken before any page script could replace them.
function accessor(proto, name) {
  for (let at = proto; at; at = Object.getPrototypeOf(at)) {
    const descriptor = Object.getOwnPropertyDescriptor(at, name);
    if (descriptor) return descriptor;
  }
  return {};
}
const call = (method, object, ...args) => Reflect.apply(method, object, args);
const read = (proto, name) => { const get = accessor(proto, name).get; return (object) => call(get, object); };
const valueOf = read(HTMLElement.prototype, 'value');
const setValue = (field, value) => call(accessor(HTMLElement.prototype, 'value').set, field, value);
const activeElement = read(Document.prototype, 'activeElement');
const parentOf = read(Node.prototype, 'parentNode');
const nodeTypeOf = read(Node.prototype, 'nodeType');
const isConnected = read(Node.prototype, 'isConnected');
const childCount = (node) => read(Node.prototype, 'childNodes')(node).length;
const innerHtmlOf = read(Element.prototype, 'innerHTML');
const setInnerHtml = (element, html) => call(accessor(Element.prototype, 'innerHTML').set, element, html);
const textOf = (node) => node.data;
const bodyOf = read(Document.prototype, 'body');
const documentElementOf = read(Document.prototype, 'documentElement');
const getAttribute = Element.prototype.getAttribute;
const hasAttribute = Element.prototype.hasAttribute;
const createRange = Document.prototype.createRange;
const createTextNode = Document.prototype.createTextNode;
const selectionMethods = {};
for (const name of ['removeAllRanges', 'selectAllChildren', 'getRangeAt', 'collapse', 'setBaseAndExtent'])
  selectionMethods[name] = Selection.prototype[name];
const rangeCount = read(Selection.prototype, 'rangeCount');
const rangeMethods = {};
for (const name of ['deleteContents', 'insertNode', 'setStart', 'setEnd', 'cloneContents'])
  rangeMethods[name] = Range.prototype[name];
const startContainer = read(Range.prototype, 'startContainer'), startOffset = read(Range.prototype, 'startOffset');
const endContainer = read(Range.prototype, 'endContainer'), endOffset = read(Range.prototype, 'endOffset');
const collapsedOf = read(Range.prototype, 'collapsed');
const commonAncestorOf = read(Range.prototype, 'commonAncestorContainer');
const TEXT_NODE = Node.TEXT_NODE, ELEMENT_NODE = Node.ELEMENT_NODE;
const clamp = (number, low, high) => Math.min(Math.max(number, low), high);

// Text fields: the selection over the value, kept with the value it was made for. A value set
// by other means (a script, the attribute) puts the caret at its end, as a browser does.
const fieldSelections = new WeakMap();
function fieldSelection(field) {
  const value = valueOf(field);
  const kept = fieldSelections.get(field);
  if (!kept || kept.value !== value) return {value, start: value.length, end: value.length, direction: 'none'};
  return kept;
}
function selectInField(field, start, end, direction = 'none') {
  const value = valueOf(field);
  const last = clamp(Number(end) || 0, 0, value.length);
  const first = Math.min(clamp(Number(start) || 0, 0, value.length), last);
  fieldSelections.set(field, {value, start: first, end: last, direction: String(direction)});
}
const isTextField = (element) => dom.isTextField(element);
const isPassword = (field) => field.localName === 'input' && String(call(getAttribute, field, 'type') || '').toLowerCase() === 'password';
const fieldEditable = (field) => !call(hasAttribute, field, 'readonly') && !call(hasAttribute, field, 'disabled');
function notTextField(name) {
  return new DOMException(`Failed to execute '${name}' on 'HTMLInputElement': The input element's type does not support selection.`, 'InvalidStateError');
}
const fieldMembers = {
  selectionStart: {get() { return isTextField(this) ? fieldSelection(this).start : null; },
                   set(value) { if (!isTextField(this)) throw notTextField('selectionStart'); const {end} = fieldSelection(this); selectInField(this, value, Math.max(end, Number(value) || 0)); }},
  selectionEnd: {get() { return isTextField(this) ? fieldSelection(this).end : null; },
                 set(value) { if (!isTextField(this)) throw notTextField('selectionEnd'); selectInField(this, fieldSelection(this).start, value); }},
  selectionDirection: {get() { return isTextField(this) ? fieldSelection(this).direction : null; },
                       set(value) { if (!isTextField(this)) throw notTextField('selectionDirection'); const {start, end} = fieldSelection(this); selectInField(this, start, end, value); }},
  setSelectionRange: {value: function setSelectionRange(start, end, direction = 'none') {
    if (!isTextField(this)) throw notTextField('setSelectionRange');
    selectInField(this, start >>> 0, end >>> 0, direction);
  }},
  select: {value: function select() { if (isTextField(this)) selectInField(this, 0, valueOf(this).length); }},
};
for (const name of ['HTMLInputElement', 'HTMLTextAreaElement']) {
  const proto = global[name] && global[name].prototype;
  if (!proto) continue;
  for (const [key, member] of Object.entries(fieldMembers))
    Object.defineProperty(proto, key, {...member, configurable: true, enumerable: true, ...('value' in member ? {writable: true} : {})});
}

// The element whose contenteditable attribute makes `node` editable (the outermost one of an
// editable run), else null.
function editingHostOf(node) {
  let host = null;
  for (let at = node; at; at = parentOf(at)) {
    if (nodeTypeOf(at) !== ELEMENT_NODE || !call(hasAttribute, at, 'contenteditable')) continue;
    const value = String(call(getAttribute, at, 'contenteditable')).toLowerCase();
    if (value === 'false') break;
    if (value === '' || value === 'true' || value === 'plaintext-only') host = at;
  }
  return host;
}
// The text the user sees of the selection: script and style sheet text is none of it.
function selectedText(range) {
  const copy = call(rangeMethods.cloneContents, range);
  for (const hidden of copy.querySelectorAll('script, style')) hidden.remove();
  return copy.textContent;
}
function currentRange() { return rangeCount(selection) > 0 ? call(selectionMethods.getRangeAt, selection, 0) : null; }

// The undo history: what each change did to its target (a text field's value and selection, an
// editing host's markup), before and after.
const undoSteps = [], redoSteps = [];
const kMaxSteps = 100;
function stateOf(target) {
  return isTextField(target) ? {...fieldSelection(target)} : {html: innerHtmlOf(target)};
}
const sameState = (a, b) => a.html !== undefined ? a.html === b.html : a.value === b.value && a.start === b.start && a.end === b.end;
function putState(target, state) {
  if (state.html !== undefined) {
    setInnerHtml(target, state.html);
    call(selectionMethods.collapse, selection, target, childCount(target));
  } else {
    setValue(target, state.value);
    selectInField(target, state.start, state.end);
  }
}
function fireInput(target) { dom.dispatchInEveryWorld(target, new Event('input', {bubbles: true}), {bubbles: true}); }
// Runs `change` on `target` as one step of the history; typing in a row into one target joins
// the step before.
function edit(target, change, kind = '') {
  const before = stateOf(target);
  change();
  const after = stateOf(target);
  if (sameState(before, after)) return;
  const last = undoSteps[undoSteps.length - 1];
  if (kind === 'typing' && last && last.kind === kind && last.target === target && sameState(last.after, before)) {
    last.after = after;
  } else {
    undoSteps.push({target, kind, before, after});
    if (undoSteps.length > kMaxSteps) undoSteps.shift();
  }
  redoSteps.length = 0;
  fireInput(target);
}
function travel(from, to, state) {
  while (from.length) {
    const step = from.pop();
    if (!isConnected(step.target)) continue;
    putState(step.target, step[state]);
    to.push(step);
    fireInput(step.target);
    return;
  }
}

// Text field operations.
function replaceInField(field, text, kind) {
  if (!fieldEditable(field)) return;
  edit(field, () => {
    const {value, start, end} = fieldSelection(field);
    setValue(field, value.slice(0, start) + text + value.slice(end));
    selectInField(field, start + text.length, start + text.length);
  }, kind);
}
const WORD = /[\p{L}\p{N}_']/u;
// A collapsed selection grows to the word around it, as replacing a word wants.
function wordAround(text, at) {
  let start = at, end = at;
  while (start > 0 && WORD.test(text[start - 1])) start--;
  while (end < text.length && WORD.test(text[end])) end++;
  return [start, end];
}
// Backwards over one character (both halves of a surrogate pair).
function characterBefore(text, at) {
  if (at >= 2 && /[\uDC00-\uDFFF]/.test(text[at - 1]) && /[\uD800-\uDBFF]/.test(text[at - 2])) return at - 2;
  return Math.max(0, at - 1);
}
function fieldCommand(field, command, text, startAdjust, endAdjust) {
  const {value, start, end} = fieldSelection(field);
  switch (command) {
    case 'copy': case 'cut': {
      // Cutting takes the text away: nothing happens where it cannot.
      if (start === end || isPassword(field) || (command === 'cut' && !fieldEditable(field))) return null;
      if (command === 'cut') replaceInField(field, '');
      return value.slice(start, end);
    }
    case 'paste': case 'insert': replaceInField(field, text); break;
    case 'replace':
      if (start === end) selectInField(field, ...wordAround(value, start));
      replaceInField(field, text);
      break;
    case 'delete':
      if (start === end) selectInField(field, characterBefore(value, start), end);
      replaceInField(field, '');
      break;
    case 'selectAll': selectInField(field, 0, value.length); break;
    case 'unselect': selectInField(field, end, end); break;
    case 'adjust': selectInField(field, start + startAdjust, end + endAdjust); break;
  }
  return null;
}

// Document operations: on the selection; those that change it only inside an editing host.
// A caret between an element's children moves into the end of the text just before it.
function caretIntoText(range) {
  const container = startContainer(range), offset = startOffset(range);
  if (nodeTypeOf(container) !== ELEMENT_NODE || offset === 0) return;
  const before = read(Node.prototype, 'childNodes')(container)[offset - 1];
  if (before && nodeTypeOf(before) === TEXT_NODE) {
    call(rangeMethods.setStart, range, before, textOf(before).length);
    call(rangeMethods.setEnd, range, before, textOf(before).length);
  }
}
function insertAtRange(range, text) {
  call(rangeMethods.deleteContents, range);
  if (text === '') return;
  const node = call(createTextNode, document, text);
  call(rangeMethods.insertNode, range, node);
  call(selectionMethods.collapse, selection, node, text.length);
}
function documentCommand(command, text, startAdjust, endAdjust) {
  const range = currentRange();
  const host = range && editingHostOf(commonAncestorOf(range));
  switch (command) {
    case 'copy': case 'cut': {
      const copied = range && (command === 'copy' || host) ? selectedText(range) : '';
      if (!copied) return null;
      if (command === 'cut') edit(host, () => insertAtRange(range, ''));
      return copied;
    }
    case 'paste': case 'insert': if (host) edit(host, () => insertAtRange(range, text)); break;
    case 'replace':
      if (!host) break;
      if (collapsedOf(range) && nodeTypeOf(startContainer(range)) === TEXT_NODE) {
        const [start, end] = wordAround(textOf(startContainer(range)), startOffset(range));
        call(rangeMethods.setStart, range, startContainer(range), start);
        call(rangeMethods.setEnd, range, startContainer(range), end);
      }
      edit(host, () => insertAtRange(range, text));
      break;
    case 'delete':
      if (!host) break;
      if (collapsedOf(range)) caretIntoText(range);
      if (collapsedOf(range) && nodeTypeOf(startContainer(range)) === TEXT_NODE)
        call(rangeMethods.setStart, range, startContainer(range), characterBefore(textOf(startContainer(range)), startOffset(range)));
      edit(host, () => insertAtRange(range, ''));
      break;
    case 'selectAll': {
      const focused = activeElement(document);
      const root = (focused && editingHostOf(focused)) || bodyOf(document) || documentElementOf(document);
      if (root) call(selectionMethods.selectAllChildren, selection, root);
      break;
    }
    case 'unselect': call(selectionMethods.removeAllRanges, selection); break;
    case 'adjust': {
      if (!range) break;
      const lengthOf = (node) => (nodeTypeOf(node) === TEXT_NODE ? textOf(node).length : childCount(node));
      const startNode = startContainer(range), endNode = endContainer(range);
      call(selectionMethods.setBaseAndExtent, selection, startNode, clamp(startOffset(range) + startAdjust, 0, lengthOf(startNode)),
           endNode, clamp(endOffset(range) + endAdjust, 0, lengthOf(endNode)));
      break;
    }
  }
  return null;
}

// By mojom::EditCommand's numbers; centring and scrolling have no layout to act on here.
const COMMANDS = ['undo', 'redo', 'cut', 'copy', 'paste', 'paste', 'delete', 'selectAll', 'unselect', 'replace', 'replace',
                  'insert', 'adjust', 'none', 'none', 'none'];
dom.editCommand = (number, text, startAdjust, endAdjust) => {
  const command = COMMANDS[number];
  if (command === 'undo') travel(undoSteps, redoSteps, 'before');
  else if (command === 'redo') travel(redoSteps, undoSteps, 'after');
  if (!command || command === 'none' || command === 'undo' || command === 'redo') return null;
  const focused = activeElement(document);
  if (isTextField(focused)) return fieldCommand(focused, command, String(text), startAdjust | 0, endAdjust | 0);
  return documentCommand(command, String(text), startAdjust | 0, endAdjust | 0);
};
dom.setTyping((field, text) => replaceInField(field, text, 'typing'));
})
)JS";

}  // namespace

// Needs a context whose global has document and Selection: without them the script returns early,
// and dom_hooks gets no editCommand. The script calls setTyping on dom_hooks while it installs,
// and isTextField and dispatchInEveryWorld later, so the DOM script must have put them there. It
// reads accessors and methods off the prototypes as it runs, so it has to run before page script
// can replace them. Example: command 6 is delete; in a field holding "abc" with the caret at 3 it
// selects 2 to 3, then replaces that with nothing, leaving "ab" and the caret at 2.
void InstallEditing(v8::Local<v8::Context> context, v8::Local<v8::Object> dom_hooks) {
  // Frees the local handles made here on return. What lasts is the script's closure, held by the
  // functions it put on dom_hooks and the field prototypes, and with it the undo history, so a
  // second run would start a separate history. Typing "a" then "b" joins into one step because the
  // state after the first equals the state before the second; moving the caret in between breaks
  // that equality and starts a new step. The 101st step pushes out the oldest. Undo in an editing
  // host sets innerHTML, so the nodes inside are new ones and the caret goes to the end.
  v8::HandleScope handle_scope(context->GetIsolate());
  // The list holds the script function's arguments in order, here its one parameter, dom. The
  // script's COMMANDS array is indexed by the command number, so a change in the numbering of
  // mojom::EditCommand needs the same change there; a number past its end answers null. Replacing
  // with a collapsed selection first grows it to a word: in "big cat" with the caret at 5,
  // wordAround gives 4 and 7, and replacing with "dog" leaves "big dog" and the caret at 7. Undo
  // and redo drop steps whose target has left the document and go on to the next one.
  RunInstallerScript(context, kEditingScript, {dom_hooks}, "editing");
}

}  // namespace content
