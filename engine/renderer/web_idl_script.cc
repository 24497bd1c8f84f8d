/*
 * Supplies JavaScript source whose value is a function; called with the global object as its third
 * argument, it returns one object of helpers for building web interfaces in script. DOMException,
 * Event and EventTarget are read from that global at the call and handed on unchanged, so they
 * have to be defined on it beforehand. The expose helpers write to the same global, while
 * finishInterface and definePairIterable change the class passed to them. The converters keep no
 * state between calls. Pair iterators do: a WeakMap made per definePairIterable call ties each
 * iterator to its target, kind and position.
 */
#include "engine/renderer/web_idl_script.h"

namespace renderer {

// The raw literal lets regex backslashes reach the script engine unaltered. ANY_SURROGATE has no g
// flag, so test() carries no lastIndex between calls. The unsigned converters take the remainder
// twice because it keeps its sign: unsignedShort(-1) gives -1, then 65535, while 5 becomes 65541,
// then 5. enforceRange truncates before checking, so -0.5 passes. iterate calls listOf first, so a
// wrong receiver throws at entries() rather than next(). pairList.set returns a new list the
// caller must store: setting [a,9] in [a,1],[b,2],[a,3] gives [a,9],[b,2]; its filter drops only
// later entries, so index stays valid.
const char kWebIdlScript[] = R"JS(
(function (natives, unused, global) {
'use strict';
const {DOMException, Event, EventTarget} = global;
const LONE_SURROGATE = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;
const ANY_SURROGATE = /[\uD800-\uDFFF]/;

// Interfaces are writable, configurable and hidden from enumeration; operations and attributes
// of the global are enumerable.
function exposeInterface(name, value) {
  Object.defineProperty(global, name, {value, writable: true, configurable: true, enumerable: false});
}
function exposeOperation(name, value) {
  Object.defineProperty(global, name, {value, writable: true, configurable: true, enumerable: true});
}
// Class members become enumerable, as Web IDL's attributes and operations are, and the
// prototype gets the interface's tag.
function finishInterface(cls, name) {
  for (const target of [cls.prototype, cls]) {
    for (const key of Reflect.ownKeys(target)) {
      if (key === 'constructor' || key === 'prototype' || key === 'length' || key === 'name') continue;
      const descriptor = Object.getOwnPropertyDescriptor(target, key);
      descriptor.enumerable = true;
      Object.defineProperty(target, key, descriptor);
    }
  }
  Object.defineProperty(cls.prototype, Symbol.toStringTag, {value: name, configurable: true});
  return cls;
}
// Web IDL's constants: on the interface and its prototype, read-only.
function defineConstants(cls, constants) {
  for (const [key, value] of Object.entries(constants)) {
    for (const target of [cls, cls.prototype])
      Object.defineProperty(target, key, {value, enumerable: true});
  }
}
// A template literal converts as ToString does: a symbol throws a TypeError.
function domString(value) { return `${value}`; }
function usvString(value) {
  const text = `${value}`;
  return ANY_SURROGATE.test(text) ? text.replace(LONE_SURROGATE, '\uFFFD') : text;
}
function requireArguments(given, needed, operation, iface) {
  if (given < needed) {
    throw new TypeError(`Failed to ${iface ? `execute '${operation}' on '${iface}'` : `construct '${operation}'`}: ` +
        `${needed} argument${needed === 1 ? '' : 's'} required, but only ${given} present.`);
  }
}
// A dictionary argument: undefined and null read as empty; anything else but an object throws.
function dictionary(value, what) {
  if (value === undefined || value === null) return {};
  if (typeof value !== 'object' && typeof value !== 'function') throw new TypeError(`${what} is not an object.`);
  return value;
}
function illegalConstructor() { return new TypeError('Illegal constructor'); }
// Web IDL's [EnforceRange] unsigned long long and the plain unsigned long / long long.
function enforceRange(value, what) {
  const number = Number(value);
  if (!Number.isFinite(number)) throw new TypeError(`${what} is not a finite number.`);
  const integer = Math.trunc(number);
  if (integer < 0 || integer > Number.MAX_SAFE_INTEGER) throw new TypeError(`${what} is outside the accepted range.`);
  return integer;
}
// Web IDL's ByteString: a text of code points up to U+00FF.
function byteString(value, operation) {
  const text = `${value}`;
  if (/[^\x00-\xff]/.test(text))
    throw new TypeError(`Failed to execute '${operation}': String contains non ISO-8859-1 code point.`);
  return text;
}
function unsignedShort(value) {
  const number = Number(value);
  if (!Number.isFinite(number)) return 0;
  return ((Math.trunc(number) % 65536) + 65536) % 65536;
}
function longLong(value) {
  const number = Number(value);
  if (!Number.isFinite(number)) return 0;
  return Math.trunc(number);
}
function unsignedLong(value) {
  const number = Number(value);
  if (!Number.isFinite(number)) return 0;
  return ((Math.trunc(number) % 4294967296) + 4294967296) % 4294967296;
}
// Web IDL's pair iterators on `cls`: entries(), keys(), values(), forEach() and @@iterator over
// the [name, value] pairs that `listOf(object)` answers (read afresh at each step, so that they
// see changes; it throws for an object of another class).
const IteratorPrototype = Object.getPrototypeOf(Object.getPrototypeOf([][Symbol.iterator]()));
function definePairIterable(cls, name, listOf) {
  const iterations = new WeakMap();
  const iteratorPrototype = Object.create(IteratorPrototype, {
    next: {
      value: function next() {
        const state = iterations.get(this);
        if (!state) throw new TypeError(`next() called on an object that is not a ${name} iterator.`);
        const list = listOf(state.target);
        if (state.index >= list.length) return {value: undefined, done: true};
        const [key, value] = list[state.index++];
        return {value: state.kind === 'keys' ? key : state.kind === 'values' ? value : [key, value], done: false};
      },
      writable: true, enumerable: true, configurable: true,
    },
    [Symbol.toStringTag]: {value: `${name} Iterator`, configurable: true},
  });
  const iterate = (target, kind) => {
    listOf(target);
    const iterator = Object.create(iteratorPrototype);
    iterations.set(iterator, {target, kind, index: 0});
    return iterator;
  };
  const methods = {
    entries() { return iterate(this, 'entries'); },
    keys() { return iterate(this, 'keys'); },
    values() { return iterate(this, 'values'); },
    forEach(callback, thisArg = undefined) {
      requireArguments(arguments.length, 1, 'forEach', name);
      const list = listOf(this);
      if (typeof callback !== 'function') throw new TypeError(`Failed to execute 'forEach' on '${name}': The callback provided as parameter 1 is not a function.`);
      for (let i = 0; i < list.length; i++) callback.call(thisArg, list[i][1], list[i][0], this);
    },
  };
  for (const [key, value] of Object.entries(methods))
    Object.defineProperty(cls.prototype, key, {value, writable: true, enumerable: true, configurable: true});
  Object.defineProperty(cls.prototype, Symbol.iterator, {value: methods.entries, writable: true, configurable: true});
}
// The name-value lists of URLSearchParams and FormData: the first value of a name (or null),
// all of its values, and the list with a name's first entry replaced and its others removed (or
// the entry appended).
const pairList = {
  first(list, name) {
    const found = list.find((pair) => pair[0] === name);
    return found ? found[1] : null;
  },
  all(list, name) { return list.filter((pair) => pair[0] === name).map((pair) => pair[1]); },
  set(list, entry) {
    const index = list.findIndex((pair) => pair[0] === entry[0]);
    if (index < 0) return [...list, entry];
    return list.filter((pair, i) => i <= index || pair[0] !== entry[0]).map((pair, i) => (i === index ? entry : pair));
  },
};
// A buffer source as bytes (a view of the same memory).
function bytesOf(source) {
  if (source instanceof ArrayBuffer) return new Uint8Array(source);
  if (typeof SharedArrayBuffer === 'function' && source instanceof SharedArrayBuffer) return new Uint8Array(source);
  if (ArrayBuffer.isView(source)) return new Uint8Array(source.buffer, source.byteOffset, source.byteLength);
  return null;
}

return {exposeInterface, exposeOperation, finishInterface, defineConstants, domString, usvString,
        requireArguments, dictionary, illegalConstructor, definePairIterable, pairList, enforceRange, longLong, unsignedLong, unsignedShort, byteString, bytesOf,
        DOMException, Event, EventTarget};
})
)JS";

}  // namespace renderer
