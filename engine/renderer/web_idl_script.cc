#include "engine/renderer/web_idl_script.h"

namespace renderer {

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
// A buffer source as bytes (a view of the same memory).
function bytesOf(source) {
  if (source instanceof ArrayBuffer) return new Uint8Array(source);
  if (typeof SharedArrayBuffer === 'function' && source instanceof SharedArrayBuffer) return new Uint8Array(source);
  if (ArrayBuffer.isView(source)) return new Uint8Array(source.buffer, source.byteOffset, source.byteLength);
  return null;
}

return {exposeInterface, exposeOperation, finishInterface, defineConstants, domString, usvString,
        requireArguments, dictionary, illegalConstructor, enforceRange, longLong, unsignedLong, bytesOf,
        DOMException, Event, EventTarget};
})
)JS";

}  // namespace renderer
