/*
 * Holds the JavaScript that gives a page `crypto`, and in a secure context `crypto.subtle` and
 * `CryptoKey`. A SubtleCrypto method converts and copies its arguments, normalises the algorithm
 * against the tables, and returns a promise; for all but digest, the key checks and the
 * operation's own steps follow in a later microtask. Those steps build a plain request object and
 * hand it to native.run() under a numbered job, which the completion callback later settles. Key
 * state lives in one WeakMap shared by the methods, the CryptoKey getters and the structured clone
 * hooks.
 */
#include "engine/renderer/web_crypto_script.h"

namespace content {

// The text evaluates to a function, which the embedder has to call with `native` and
// `secureContext` before page scripts run, since the built-ins it captures are taken at that
// moment. native.setCompletion and native.registerSerializable are called during that call; run,
// newSerializableObject, keyFacts and randomFill are called later. When `secureContext` is false,
// `crypto` has getRandomValues but no `subtle` or `randomUUID`, and the globals SubtleCrypto and
// CryptoKey are not defined. The raw string ends at the first closing parenthesis followed by JS
// and a quote, so the script itself must not contain that sequence.
const char kWebCryptoScript[] = R"JS(
(function (native, secureContext) {
'use strict';
const global = globalThis;
// Taken before any page script runs, so that a page cannot change what the checks use.
const DOMExceptionClass = global.DOMException;
const PromiseClass = Promise;
const ArrayBufferClass = ArrayBuffer;
const Uint8ArrayClass = Uint8Array;
const isView = ArrayBuffer.isView;
const typedArrayTag = Object.getOwnPropertyDescriptor(
    Object.getPrototypeOf(Uint8Array.prototype), Symbol.toStringTag).get;
const bufferByteLength = Object.getOwnPropertyDescriptor(ArrayBuffer.prototype, 'byteLength').get;
const viewBuffer = (view) => view.buffer;
const JSONStringify = JSON.stringify;
const JSONParse = JSON.parse;
const iteratorSymbol = Symbol.iterator;

const illegal = Symbol('illegal');
function illegalConstructor() { throw new TypeError('Illegal constructor'); }

function domError(name, message) { return new DOMExceptionClass(message, name); }
const notSupported = (message) => domError('NotSupportedError', message);
const invalidAccess = (message) => domError('InvalidAccessError', message);
const dataError = (message) => domError('DataError', message);
const operationError = (message) => domError('OperationError', message);
const syntaxError = (message) => domError('SyntaxError', message);

// Conversions of arguments and dictionary members.

function toDOMString(value) { return `${value}`; }

function isBufferSource(value) {
  if (isView(value)) return true;
  try { bufferByteLength.call(value); return true; } catch (e) { return false; }
}

// A copy of the bytes a BufferSource holds, as the standard asks at each call: later changes to
// the caller's buffer do not reach the operation.
function copyBytes(value, what) {
  if (isView(value)) {
    return new Uint8ArrayClass(viewBuffer(value), value.byteOffset, value.byteLength).slice();
  }
  let length;
  try { length = bufferByteLength.call(value); } catch (e) {
    throw new TypeError(`${what} is not an ArrayBuffer or an ArrayBufferView`);
  }
  return new Uint8ArrayClass(value, 0, length).slice();
}

function enforceRange(value, max, what) {
  const number = Number(value);
  if (!Number.isFinite(number)) throw new TypeError(`${what} is not a finite number`);
  const integer = Math.trunc(number);
  if (integer < 0 || integer > max) throw new TypeError(`${what} is outside the range 0 to ${max}`);
  return integer;
}

const keys = new WeakMap();
function keyRecord(value, what) {
  const record = (typeof value === 'object' && value !== null) ? keys.get(value) : undefined;
  if (!record) throw new TypeError(`${what} is not a CryptoKey`);
  return record;
}

const CONVERTERS = {
  BufferSource: (value, what) => copyBytes(value, what),
  BigInteger: (value, what) => {
    if (typedArrayTag.call(value) !== 'Uint8Array') throw new TypeError(`${what} is not a Uint8Array`);
    return new Uint8ArrayClass(viewBuffer(value), value.byteOffset, value.byteLength).slice();
  },
  DOMString: (value) => toDOMString(value),
  HashAlgorithmIdentifier: (value) => (typeof value === 'object' && value !== null) || typeof value === 'function' ? value : toDOMString(value),
  octet: (value, what) => enforceRange(value, 0xff, what),
  'unsigned short': (value, what) => enforceRange(value, 0xffff, what),
  'unsigned long': (value, what) => enforceRange(value, 0xffffffff, what),
  CryptoKey: (value, what) => { keyRecord(value, what); return value; },
};

// The dictionaries of algorithm parameters: member → [type, required]. Members are read in
// lexicographic order, after the inherited `name`.
const DICTIONARIES = {
  Algorithm: {},
  AesCbcParams: {iv: ['BufferSource', true]},
  AesCtrParams: {counter: ['BufferSource', true], length: ['octet', true]},
  AesGcmParams: {additionalData: ['BufferSource', false], iv: ['BufferSource', true], tagLength: ['octet', false]},
  AesKeyGenParams: {length: ['unsigned short', true]},
  AesDerivedKeyParams: {length: ['unsigned short', true]},
  HmacImportParams: {hash: ['HashAlgorithmIdentifier', true], length: ['unsigned long', false]},
  HmacKeyGenParams: {hash: ['HashAlgorithmIdentifier', true], length: ['unsigned long', false]},
  RsaHashedKeyGenParams: {hash: ['HashAlgorithmIdentifier', true], modulusLength: ['unsigned long', true], publicExponent: ['BigInteger', true]},
  RsaHashedImportParams: {hash: ['HashAlgorithmIdentifier', true]},
  RsaPssParams: {saltLength: ['unsigned long', true]},
  RsaOaepParams: {label: ['BufferSource', false]},
  EcdsaParams: {hash: ['HashAlgorithmIdentifier', true]},
  EcKeyGenParams: {namedCurve: ['DOMString', true]},
  EcKeyImportParams: {namedCurve: ['DOMString', true]},
  EcdhKeyDeriveParams: {public: ['CryptoKey', true]},
  HkdfParams: {hash: ['HashAlgorithmIdentifier', true], info: ['BufferSource', true], salt: ['BufferSource', true]},
  Pbkdf2Params: {hash: ['HashAlgorithmIdentifier', true], iterations: ['unsigned long', true], salt: ['BufferSource', true]},
};

const AES = ['AES-CTR', 'AES-CBC', 'AES-GCM', 'AES-KW'];
const RSA = ['RSASSA-PKCS1-v1_5', 'RSA-PSS', 'RSA-OAEP'];
function each(names, dictionary) { const table = {}; for (const name of names) table[name] = dictionary; return table; }

// The registered algorithms of each operation, with the dictionary each one's parameters are.
const SUPPORTED = {
  encrypt: {'RSA-OAEP': 'RsaOaepParams', 'AES-CTR': 'AesCtrParams', 'AES-CBC': 'AesCbcParams', 'AES-GCM': 'AesGcmParams'},
  sign: {'RSASSA-PKCS1-v1_5': 'Algorithm', 'RSA-PSS': 'RsaPssParams', 'ECDSA': 'EcdsaParams', 'HMAC': 'Algorithm'},
  digest: each(['SHA-1', 'SHA-256', 'SHA-384', 'SHA-512'], 'Algorithm'),
  generateKey: {...each(RSA, 'RsaHashedKeyGenParams'), ECDSA: 'EcKeyGenParams', ECDH: 'EcKeyGenParams', ...each(AES, 'AesKeyGenParams'), HMAC: 'HmacKeyGenParams'},
  importKey: {...each(RSA, 'RsaHashedImportParams'), ECDSA: 'EcKeyImportParams', ECDH: 'EcKeyImportParams', ...each(AES, 'Algorithm'), HMAC: 'HmacImportParams', HKDF: 'Algorithm', PBKDF2: 'Algorithm'},
  deriveBits: {ECDH: 'EcdhKeyDeriveParams', HKDF: 'HkdfParams', PBKDF2: 'Pbkdf2Params'},
  'get key length': {...each(AES, 'AesDerivedKeyParams'), HMAC: 'HmacImportParams', HKDF: 'Algorithm', PBKDF2: 'Algorithm'},
  wrapKey: {'AES-KW': 'Algorithm'},
};
SUPPORTED.decrypt = SUPPORTED.encrypt;
SUPPORTED.verify = SUPPORTED.sign;
SUPPORTED.unwrapKey = SUPPORTED.wrapKey;

function convertDictionary(value, members, what) {
  if (value !== undefined && value !== null && typeof value !== 'object' && typeof value !== 'function')
    throw new TypeError(`${what} is not an object`);
  const out = {};
  const source = value === undefined || value === null ? {} : value;
  for (const member of Object.keys(members).sort()) {
    const [type, required] = members[member];
    const raw = source[member];
    if (raw === undefined) {
      if (required) throw new TypeError(`${what} has no "${member}" member`);
      continue;
    }
    out[member] = CONVERTERS[type](raw, `The "${member}" member`);
  }
  return out;
}

// The standard's "normalize an algorithm": names match without regard to case, and the result
// carries the registered spelling.
function normalize(algorithm, op) {
  if (typeof algorithm === 'string') return normalize({name: algorithm}, op);
  const initial = convertDictionary(algorithm, {name: ['DOMString', true]}, 'The algorithm');
  const wanted = initial.name.toUpperCase();
  const table = SUPPORTED[op];
  const name = Object.keys(table).find((candidate) => candidate.toUpperCase() === wanted);
  if (name === undefined) throw notSupported(`Unrecognized algorithm name "${initial.name}" for ${op}`);
  const members = DICTIONARIES[table[name]];
  const normalized = convertDictionary(algorithm, {name: ['DOMString', true], ...members}, 'The algorithm');
  normalized.name = name;
  if ('hash' in members) normalized.hash = normalize(normalized.hash, 'digest');
  return normalized;
}

function toAlgorithmIdentifier(value) {
  return (typeof value === 'object' && value !== null) || typeof value === 'function' ? value : toDOMString(value);
}

const USAGES = ['encrypt', 'decrypt', 'sign', 'verify', 'deriveKey', 'deriveBits', 'wrapKey', 'unwrapKey'];
function toUsages(value) {
  if (typeof value !== 'object' || value === null || typeof value[iteratorSymbol] !== 'function')
    throw new TypeError('The key usages are not a sequence');
  const usages = [];
  for (const item of value) {
    const usage = toDOMString(item);
    if (!USAGES.includes(usage)) throw new TypeError(`'${usage}' is not a valid key usage`);
    usages.push(usage);
  }
  return usages;
}
// The usages a key keeps: each once, in the standard's order.
function normalizedUsages(usages) { return USAGES.filter((usage) => usages.includes(usage)); }
function checkUsages(usages, allowed) {
  for (const usage of usages) {
    if (!allowed.includes(usage)) throw syntaxError(`The usage '${usage}' is not allowed for this key`);
  }
}

const FORMATS = ['raw', 'spki', 'pkcs8', 'jwk'];
function toFormat(value) {
  const format = toDOMString(value);
  if (!FORMATS.includes(format)) throw new TypeError(`'${format}' is not a valid key format`);
  return format;
}

const JWK_MEMBERS = {alg: 'DOMString', crv: 'DOMString', d: 'DOMString', dp: 'DOMString', dq: 'DOMString', e: 'DOMString', k: 'DOMString',
                     kty: 'DOMString', n: 'DOMString', p: 'DOMString', q: 'DOMString', qi: 'DOMString', use: 'DOMString', x: 'DOMString', y: 'DOMString'};
function toJsonWebKey(value) {
  if (value !== undefined && value !== null && typeof value !== 'object')
    throw new TypeError('The key data is not a JSON Web Key');
  const source = value === undefined || value === null ? {} : value;
  const jwk = {};
  for (const member of ['alg', 'crv', 'd', 'dp', 'dq', 'e', 'ext', 'k', 'key_ops', 'kty', 'n', 'oth', 'p', 'q', 'qi', 'use', 'x', 'y']) {
    const raw = source[member];
    if (raw === undefined) continue;
    if (member === 'ext') jwk.ext = !!raw;
    else if (member === 'key_ops') jwk.key_ops = toStringSequence(raw, 'key_ops');
    else if (member === 'oth') jwk.oth = raw;
    else jwk[member] = toDOMString(raw);
  }
  return jwk;
}
function toStringSequence(value, what) {
  if (typeof value !== 'object' || value === null || typeof value[iteratorSymbol] !== 'function')
    throw new TypeError(`${what} is not a sequence`);
  return Array.from(value, toDOMString);
}

// base64url without padding, as JSON Web Keys carry their bytes.
const B64 = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_';
function base64urlEncode(bytes) {
  let out = '';
  let i = 0;
  for (; i + 2 < bytes.length; i += 3) {
    const n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    out += B64[n >> 18] + B64[(n >> 12) & 63] + B64[(n >> 6) & 63] + B64[n & 63];
  }
  if (bytes.length - i === 1) {
    const n = bytes[i] << 16;
    out += B64[n >> 18] + B64[(n >> 12) & 63];
  } else if (bytes.length - i === 2) {
    const n = (bytes[i] << 16) | (bytes[i + 1] << 8);
    out += B64[n >> 18] + B64[(n >> 12) & 63] + B64[(n >> 6) & 63];
  }
  return out;
}
function base64urlDecode(text, member) {
  if (typeof text !== 'string' || /[^A-Za-z0-9_-]/.test(text) || text.length % 4 === 1)
    throw dataError(`The JSON Web Key's "${member}" member is not base64url`);
  const out = new Uint8ArrayClass(Math.floor(text.length * 3 / 4));
  let bits = 0, value = 0, at = 0;
  for (const c of text) {
    value = (value << 6) | B64.indexOf(c);
    bits += 6;
    if (bits >= 8) { bits -= 8; out[at++] = (value >> bits) & 0xff; }
  }
  return out;
}

// Operations run natively; each settles its promise from a task of its own.
const jobs = new Map();
let nextJob = 1;
native.setCompletion((id, errorName, value) => {
  const job = jobs.get(id);
  if (!job) return;
  jobs.delete(id);
  if (errorName === undefined) job.resolve(value);
  else job.reject(domError(errorName, value));
});
function run(request) {
  return new PromiseClass((resolve, reject) => {
    const id = nextJob++;
    jobs.set(id, {resolve, reject});
    native.run(id, request);
  });
}

// Keys.

const HASH_BLOCK_BITS = {'SHA-1': 512, 'SHA-256': 512, 'SHA-384': 1024, 'SHA-512': 1024};
function hashName(algorithm) { return algorithm.hash.name; }

class CryptoKey {
  constructor(token) { if (token !== illegal) illegalConstructor(); }
  get type() { return keyRecord(this, 'The receiver').type; }
  get extractable() { return keyRecord(this, 'The receiver').extractable; }
  get algorithm() {
    const record = keyRecord(this, 'The receiver');
    if (!record.algorithmObject) record.algorithmObject = publicAlgorithm(record.algorithm);
    return record.algorithmObject;
  }
  get usages() {
    const record = keyRecord(this, 'The receiver');
    if (!record.usagesObject) record.usagesObject = record.usages.slice();
    return record.usagesObject;
  }
}
function publicAlgorithm(algorithm) {
  const out = {};
  for (const [member, value] of Object.entries(algorithm)) {
    if (member === 'hash') out.hash = {name: value.name};
    else if (member === 'publicExponent') out.publicExponent = value.slice();
    else out[member] = value;
  }
  return out;
}
// Keys are objects of the engine, so that a structured clone copies them as keys: their
// material, type, extractability, algorithm and usages.
function makeKey(handle, type, extractable, algorithm, usages) {
  const key = native.newSerializableObject('CryptoKey', CryptoKey.prototype);
  keys.set(key, {handle, type, extractable, algorithm, usages: normalizedUsages(usages)});
  return key;
}
native.registerSerializable('CryptoKey', (key) => {
  const {handle, type, extractable, algorithm, usages} = keyRecord(key, 'The key');
  return [{type, extractable, algorithm, usages}, handle];
}, (object, {type, extractable, algorithm, usages}, handle) => {
  Object.setPrototypeOf(object, CryptoKey.prototype);
  keys.set(object, {handle, type, extractable, algorithm, usages});
});

function requireUsage(record, usage) {
  if (!record.usages.includes(usage)) throw invalidAccess(`The key does not allow '${usage}'`);
}
function requireAlgorithm(normalized, record) {
  if (normalized.name !== record.algorithm.name)
    throw invalidAccess(`The key is not a ${normalized.name} key`);
}
function requireType(record, type) {
  if (record.type !== type) throw invalidAccess(`The key is not a ${type} key`);
}

// What each algorithm allows its keys to do.
function allowedUsages(name, type) {
  switch (name) {
    case 'RSASSA-PKCS1-v1_5': case 'RSA-PSS': case 'ECDSA':
      return type === 'public' ? ['verify'] : type === 'private' ? ['sign'] : ['sign', 'verify'];
    case 'RSA-OAEP':
      return type === 'public' ? ['encrypt', 'wrapKey'] : type === 'private' ? ['decrypt', 'unwrapKey'] : ['encrypt', 'decrypt', 'wrapKey', 'unwrapKey'];
    case 'ECDH':
      return type === 'public' ? [] : ['deriveKey', 'deriveBits'];
    case 'AES-KW': return ['wrapKey', 'unwrapKey'];
    case 'HMAC': return ['sign', 'verify'];
    case 'HKDF': case 'PBKDF2': return ['deriveKey', 'deriveBits'];
    default: return ['encrypt', 'decrypt', 'wrapKey', 'unwrapKey'];
  }
}

// Encryption.

const GCM_TAG_LENGTHS = [32, 64, 96, 104, 112, 120, 128];
function cipher(normalized, record, data, encrypt) {
  const request = {operation: encrypt ? 'encrypt' : 'decrypt', algorithm: normalized.name, key: record.handle, data};
  switch (normalized.name) {
    case 'AES-CBC':
      if (normalized.iv.length !== 16) throw operationError('The AES-CBC iv must be 16 bytes');
      request.iv = normalized.iv;
      break;
    case 'AES-CTR':
      if (normalized.counter.length !== 16) throw operationError('The AES-CTR counter must be 16 bytes');
      if (normalized.length === 0 || normalized.length > 128) throw operationError('The AES-CTR counter length must be between 1 and 128');
      request.counter = normalized.counter;
      request.counterLength = normalized.length;
      break;
    case 'AES-GCM': {
      const tagLength = normalized.tagLength === undefined ? 128 : normalized.tagLength;
      if (!GCM_TAG_LENGTHS.includes(tagLength)) throw operationError(`${tagLength} is not a valid AES-GCM tag length`);
      if (!encrypt && data.length < tagLength / 8) throw operationError('The data is shorter than the tag');
      request.iv = normalized.iv;
      request.additionalData = normalized.additionalData;
      request.tagLength = tagLength;
      break;
    }
    case 'RSA-OAEP':
      requireType(record, encrypt ? 'public' : 'private');
      request.hash = hashName(record.algorithm);
      request.label = normalized.label;
      break;
  }
  return run(request);
}

// Key generation.

function generate(normalized, extractable, usages) {
  const name = normalized.name;
  if (RSA.includes(name)) {
    checkUsages(usages, allowedUsages(name, 'pair'));
    const algorithm = {name, modulusLength: normalized.modulusLength, publicExponent: normalized.publicExponent, hash: {name: hashName(normalized)}};
    return run({operation: 'generateKey', algorithm: name, modulusLength: normalized.modulusLength, publicExponent: normalized.publicExponent})
        .then(([publicHandle, privateHandle]) => pair(name, algorithm, publicHandle, privateHandle, extractable, usages));
  }
  if (name === 'ECDSA' || name === 'ECDH') {
    checkUsages(usages, allowedUsages(name, 'pair'));
    if (!['P-256', 'P-384', 'P-521'].includes(normalized.namedCurve)) throw notSupported(`The curve '${normalized.namedCurve}' is not supported`);
    const algorithm = {name, namedCurve: normalized.namedCurve};
    return run({operation: 'generateKey', algorithm: name, namedCurve: normalized.namedCurve})
        .then(([publicHandle, privateHandle]) => pair(name, algorithm, publicHandle, privateHandle, extractable, usages));
  }
  checkUsages(usages, allowedUsages(name, 'secret'));
  let length;
  let algorithm;
  if (name === 'HMAC') {
    const hash = hashName(normalized);
    if (normalized.length === undefined) length = HASH_BLOCK_BITS[hash];
    else if (normalized.length === 0) throw operationError('The HMAC key length must not be zero');
    else length = normalized.length;
    algorithm = {name, length, hash: {name: hash}};
  } else {
    length = normalized.length;
    if (![128, 192, 256].includes(length)) throw operationError('The AES key length must be 128, 192 or 256 bits');
    algorithm = {name, length};
  }
  return run({operation: 'generateKey', algorithm: name, length: Math.ceil(length / 8)})
      .then(([handle]) => {
        if (usages.length === 0) throw syntaxError('A secret key must have at least one usage');
        return makeKey(handle, 'secret', extractable, algorithm, usages);
      });
}
function pair(name, algorithm, publicHandle, privateHandle, extractable, usages) {
  const privateUsages = usages.filter((usage) => allowedUsages(name, 'private').includes(usage));
  if (privateUsages.length === 0) throw syntaxError('A private key must have at least one usage');
  const publicUsages = usages.filter((usage) => allowedUsages(name, 'public').includes(usage));
  return {
    publicKey: makeKey(publicHandle, 'public', true, algorithm, publicUsages),
    privateKey: makeKey(privateHandle, 'private', extractable, algorithm, privateUsages),
  };
}

// Key import.

const JWK_ALG = {
  'AES-CTR': (bits) => `A${bits}CTR`, 'AES-CBC': (bits) => `A${bits}CBC`, 'AES-GCM': (bits) => `A${bits}GCM`, 'AES-KW': (bits) => `A${bits}KW`,
  HMAC: (hash) => ({'SHA-1': 'HS1', 'SHA-256': 'HS256', 'SHA-384': 'HS384', 'SHA-512': 'HS512'})[hash],
  'RSASSA-PKCS1-v1_5': (hash) => ({'SHA-1': 'RS1', 'SHA-256': 'RS256', 'SHA-384': 'RS384', 'SHA-512': 'RS512'})[hash],
  'RSA-PSS': (hash) => ({'SHA-1': 'PS1', 'SHA-256': 'PS256', 'SHA-384': 'PS384', 'SHA-512': 'PS512'})[hash],
  'RSA-OAEP': (hash) => ({'SHA-1': 'RSA-OAEP', 'SHA-256': 'RSA-OAEP-256', 'SHA-384': 'RSA-OAEP-384', 'SHA-512': 'RSA-OAEP-512'})[hash],
  ECDSA: (curve) => ({'P-256': 'ES256', 'P-384': 'ES384', 'P-521': 'ES512'})[curve],
};

// The checks every JSON Web Key import makes of `use`, `key_ops` and `ext`.
function checkJwkCommon(jwk, usages, extractable, use) {
  if (usages.length > 0 && jwk.use !== undefined && jwk.use !== use)
    throw dataError(`The JSON Web Key's "use" must be "${use}"`);
  if (jwk.key_ops !== undefined) {
    if (new Set(jwk.key_ops).size !== jwk.key_ops.length) throw dataError('The JSON Web Key\'s "key_ops" repeats an operation');
    for (const usage of usages) {
      if (!jwk.key_ops.includes(usage)) throw dataError(`The JSON Web Key's "key_ops" does not allow '${usage}'`);
    }
  }
  if (jwk.ext === false && extractable) throw dataError('The JSON Web Key is not extractable');
}

function jwkKty(jwk, kty) {
  if (jwk.kty !== kty) throw dataError(`The JSON Web Key's "kty" must be "${kty}"`);
}

function importSecret(format, keyData, normalized, extractable, usages) {
  const name = normalized.name;
  if (name === 'HKDF' || name === 'PBKDF2') {
    if (format !== 'raw') throw notSupported(`${name} keys are imported only as "raw"`);
    checkUsages(usages, allowedUsages(name, 'secret'));
    if (extractable) throw syntaxError(`${name} keys cannot be extractable`);
    return run({operation: 'importKey', algorithm: name, data: keyData})
        .then(([handle]) => ({handle, type: 'secret', algorithm: {name}}));
  }
  checkUsages(usages, allowedUsages(name, 'secret'));
  let data;
  let jwk;
  if (format === 'raw') data = keyData;
  else if (format === 'jwk') {
    jwk = keyData;
    jwkKty(jwk, 'oct');
    if (jwk.k === undefined) throw dataError('The JSON Web Key has no "k" member');
    data = base64urlDecode(jwk.k, 'k');
  } else throw notSupported(`${name} keys cannot be imported as "${format}"`);
  let algorithm;
  if (name === 'HMAC') {
    const hash = hashName(normalized);
    let length = data.length * 8;
    if (length === 0) throw dataError('The HMAC key is empty');
    if (normalized.length !== undefined) {
      if (normalized.length > length || normalized.length <= length - 8) throw dataError('The HMAC key length does not match its data');
      length = normalized.length;
    }
    if (jwk) {
      if (jwk.alg !== undefined && jwk.alg !== JWK_ALG.HMAC(hash)) throw dataError(`The JSON Web Key's "alg" does not match ${hash}`);
      checkJwkCommon(jwk, usages, extractable, 'sig');
    }
    algorithm = {name, length, hash: {name: hash}};
  } else {
    const bits = data.length * 8;
    if (![128, 192, 256].includes(bits)) throw dataError('The AES key must be 128, 192 or 256 bits');
    if (jwk) {
      if (jwk.alg !== undefined && jwk.alg !== JWK_ALG[name](bits)) throw dataError(`The JSON Web Key's "alg" does not match ${name}`);
      checkJwkCommon(jwk, usages, extractable, 'enc');
    }
    algorithm = {name, length: bits};
  }
  return run({operation: 'importKey', algorithm: name, data})
      .then(([handle]) => ({handle, type: 'secret', algorithm}));
}

// What the asymmetric import steps share: the key's type from its format (or a JSON Web Key's
// "d"), the usages that type allows, a JSON Web Key's "kty" and common members; `family` reads
// the members of its own keys and makes the key's algorithm.
const JWK_USE = {ECDSA: 'sig', ECDH: 'enc', 'RSASSA-PKCS1-v1_5': 'sig', 'RSA-PSS': 'sig', 'RSA-OAEP': 'enc'};
function importAsymmetric(format, keyData, normalized, extractable, usages, family) {
  const name = normalized.name;
  const request = {operation: 'importKey', algorithm: name, format, namedCurve: normalized.namedCurve};
  let type;
  if (format === 'jwk') {
    const jwk = keyData;
    type = jwk.d !== undefined ? 'private' : 'public';
    checkUsages(usages, allowedUsages(name, type));
    jwkKty(jwk, family.kty);
    checkJwkCommon(jwk, usages, extractable, JWK_USE[name]);
    request.jwk = family.readJwk(jwk, normalized, type);
  } else {
    if (!family.formats.includes(format)) throw notSupported(`${name} keys cannot be imported as "${format}"`);
    type = format === 'pkcs8' ? 'private' : 'public';
    checkUsages(usages, allowedUsages(name, type));
    request.data = keyData;
  }
  return run(request).then(([handle]) => {
    const facts = native.keyFacts(handle);
    if (facts.private !== (type === 'private')) throw dataError('The key data is not a key of that type');
    return {handle, type, algorithm: family.algorithm(normalized, facts)};
  });
}

const EC_FAMILY = {
  kty: 'EC',
  formats: ['spki', 'pkcs8', 'raw'],
  readJwk(jwk, normalized) {
    const namedCurve = normalized.namedCurve;
    if (jwk.crv !== namedCurve) throw dataError(`The JSON Web Key's "crv" is not ${namedCurve}`);
    if (normalized.name === 'ECDSA' && jwk.alg !== undefined && jwk.alg !== JWK_ALG.ECDSA(namedCurve))
      throw dataError(`The JSON Web Key's "alg" does not match ${namedCurve}`);
    if (jwk.x === undefined || jwk.y === undefined) throw dataError('The JSON Web Key has no "x" or "y" member');
    const members = {x: base64urlDecode(jwk.x, 'x'), y: base64urlDecode(jwk.y, 'y')};
    if (jwk.d !== undefined) members.d = base64urlDecode(jwk.d, 'd');
    return members;
  },
  algorithm: (normalized) => ({name: normalized.name, namedCurve: normalized.namedCurve}),
};

const RSA_JWK_PRIVATE = ['d', 'p', 'q', 'dp', 'dq', 'qi'];
const RSA_FAMILY = {
  kty: 'RSA',
  formats: ['spki', 'pkcs8'],
  readJwk(jwk, normalized, type) {
    const name = normalized.name;
    const hash = hashName(normalized);
    if (jwk.alg !== undefined && jwk.alg !== JWK_ALG[name](hash)) throw dataError(`The JSON Web Key's "alg" does not match ${name} with ${hash}`);
    if (jwk.n === undefined || jwk.e === undefined) throw dataError('The JSON Web Key has no "n" or "e" member');
    const members = {n: base64urlDecode(jwk.n, 'n'), e: base64urlDecode(jwk.e, 'e')};
    if (type === 'private') {
      for (const member of RSA_JWK_PRIVATE) {
        if (jwk[member] === undefined) throw dataError(`The JSON Web Key has no "${member}" member`);
        members[member] = base64urlDecode(jwk[member], member);
      }
      if (jwk.oth !== undefined) throw notSupported('Keys of more than two primes are not supported');
    }
    return members;
  },
  algorithm: (normalized, facts) => ({name: normalized.name, modulusLength: facts.modulusLength, publicExponent: facts.publicExponent, hash: {name: hashName(normalized)}}),
};

// The import steps of the key's algorithm, then the checks every import makes of the result.
function importKeyData(format, keyData, normalized, extractable, usages) {
  const name = normalized.name;
  const imported = RSA.includes(name) ? importAsymmetric(format, keyData, normalized, extractable, usages, RSA_FAMILY)
                 : name === 'ECDSA' || name === 'ECDH' ? importAsymmetric(format, keyData, normalized, extractable, usages, EC_FAMILY)
                 : importSecret(format, keyData, normalized, extractable, usages);
  return imported.then(({handle, type, algorithm}) => {
    if ((type === 'secret' || type === 'private') && usages.length === 0)
      throw syntaxError(`A ${type} key must have at least one usage`);
    return makeKey(handle, type, type === 'public' ? true : extractable, algorithm, usages);
  });
}

// Key export.

function exportKeyData(format, record) {
  const algorithm = record.algorithm;
  const name = algorithm.name;
  if (name === 'HKDF' || name === 'PBKDF2') throw notSupported(`${name} keys cannot be exported`);
  if (!record.extractable) throw invalidAccess('The key is not extractable');
  if (record.type === 'secret') {
    if (format !== 'raw' && format !== 'jwk') throw notSupported(`${name} keys cannot be exported as "${format}"`);
    return run({operation: 'exportKey', format: 'raw', key: record.handle}).then((raw) => {
      if (format === 'raw') return raw;
      const alg = name === 'HMAC' ? JWK_ALG.HMAC(hashName(algorithm)) : JWK_ALG[name](algorithm.length);
      return {kty: 'oct', k: base64urlEncode(new Uint8ArrayClass(raw)), alg, key_ops: record.usages.slice(), ext: record.extractable};
    });
  }
  const ec = name === 'ECDSA' || name === 'ECDH';
  if (format === 'raw' && !ec) throw notSupported(`${name} keys cannot be exported as "raw"`);
  if ((format === 'spki' || format === 'raw') && record.type !== 'public') throw invalidAccess(`Only a public key can be exported as "${format}"`);
  if (format === 'pkcs8' && record.type !== 'private') throw invalidAccess('Only a private key can be exported as "pkcs8"');
  return run({operation: 'exportKey', format, key: record.handle}).then((result) => {
    if (format !== 'jwk') return result;
    const jwk = ec ? {kty: 'EC', crv: algorithm.namedCurve} : {kty: 'RSA', alg: JWK_ALG[name](hashName(algorithm))};
    for (const member of ['x', 'y', 'n', 'e', ...RSA_JWK_PRIVATE]) {
      if (result[member] !== undefined) jwk[member] = base64urlEncode(result[member]);
    }
    jwk.key_ops = record.usages.slice();
    jwk.ext = record.extractable;
    return jwk;
  });
}

// Derivation.

function deriveBitsOf(normalized, record, length) {
  const name = normalized.name;
  const request = {operation: 'deriveBits', algorithm: name, key: record.handle};
  if (name === 'ECDH') {
    requireType(record, 'private');
    const peer = keyRecord(normalized.public, 'The public key');
    if (peer.type !== 'public') throw invalidAccess('The "public" member is not a public key');
    if (peer.algorithm.name !== record.algorithm.name) throw invalidAccess('The "public" member is not an ECDH key');
    if (peer.algorithm.namedCurve !== record.algorithm.namedCurve) throw invalidAccess('The keys are not on the same curve');
    request.publicKey = peer.handle;
    if (length !== null) request.length = length;
    return run(request);
  }
  if (length === null || length % 8 !== 0) throw operationError('The length must be a multiple of 8 bits');
  request.length = length;
  request.hash = hashName(normalized);
  request.salt = normalized.salt;
  if (name === 'HKDF') request.info = normalized.info;
  else {
    if (normalized.iterations === 0) throw operationError('The iteration count must not be zero');
    request.iterations = normalized.iterations;
  }
  return run(request);
}

function keyLength(normalized) {
  const name = normalized.name;
  if (AES.includes(name)) {
    if (![128, 192, 256].includes(normalized.length)) throw operationError('The AES key length must be 128, 192 or 256 bits');
    return normalized.length;
  }
  if (name === 'HMAC') {
    if (normalized.length === undefined) return HASH_BLOCK_BITS[hashName(normalized)];
    if (normalized.length === 0) throw new TypeError('The HMAC key length must not be zero');
    return normalized.length;
  }
  return null;
}

// Runs `body` as a promise-returning method of SubtleCrypto: a bad receiver or argument rejects
// the promise instead of throwing.
function method(receiver, count, required, body) {
  try {
    if (!subtles.has(receiver)) throw new TypeError('Illegal invocation');
    if (count < required) throw new TypeError(`${required} arguments required, but only ${count} present`);
    return body();
  } catch (error) {
    return PromiseClass.reject(error);
  }
}
// The steps the standard runs in parallel, after the method returned its promise.
function inParallel(steps) { return PromiseClass.resolve().then(steps); }

const subtles = new WeakSet();
class SubtleCrypto {
  constructor(token) { if (token !== illegal) illegalConstructor(); }
  encrypt(algorithm, key, data) {
    return method(this, arguments.length, 3, () => crypt(algorithm, key, data, true));
  }
  decrypt(algorithm, key, data) {
    return method(this, arguments.length, 3, () => crypt(algorithm, key, data, false));
  }
  sign(algorithm, key, data) {
    return method(this, arguments.length, 3, () => {
      const identifier = toAlgorithmIdentifier(algorithm);
      const record = keyRecord(key, 'The key');
      const bytes = copyBytes(data, 'The data');
      const normalized = normalize(identifier, 'sign');
      return inParallel(() => {
        requireAlgorithm(normalized, record);
        requireUsage(record, 'sign');
        return signature(normalized, record, bytes, null);
      });
    });
  }
  verify(algorithm, key, signatureData, data) {
    return method(this, arguments.length, 4, () => {
      const identifier = toAlgorithmIdentifier(algorithm);
      const record = keyRecord(key, 'The key');
      const signatureBytes = copyBytes(signatureData, 'The signature');
      const bytes = copyBytes(data, 'The data');
      const normalized = normalize(identifier, 'verify');
      return inParallel(() => {
        requireAlgorithm(normalized, record);
        requireUsage(record, 'verify');
        return signature(normalized, record, bytes, signatureBytes);
      });
    });
  }
  digest(algorithm, data) {
    return method(this, arguments.length, 2, () => {
      const identifier = toAlgorithmIdentifier(algorithm);
      const bytes = copyBytes(data, 'The data');
      const normalized = normalize(identifier, 'digest');
      return run({operation: 'digest', algorithm: normalized.name, data: bytes});
    });
  }
  generateKey(algorithm, extractable, keyUsages) {
    return method(this, arguments.length, 3, () => {
      const identifier = toAlgorithmIdentifier(algorithm);
      const isExtractable = !!extractable;
      const usages = toUsages(keyUsages);
      const normalized = normalize(identifier, 'generateKey');
      return inParallel(() => generate(normalized, isExtractable, usages));
    });
  }
  deriveKey(algorithm, baseKey, derivedKeyType, extractable, keyUsages) {
    return method(this, arguments.length, 5, () => {
      const identifier = toAlgorithmIdentifier(algorithm);
      const record = keyRecord(baseKey, 'The base key');
      const derivedIdentifier = toAlgorithmIdentifier(derivedKeyType);
      const isExtractable = !!extractable;
      const usages = toUsages(keyUsages);
      const normalized = normalize(identifier, 'deriveBits');
      const importAlgorithm = normalize(derivedIdentifier, 'importKey');
      const lengthAlgorithm = normalize(derivedIdentifier, 'get key length');
      return inParallel(() => {
        requireAlgorithm(normalized, record);
        requireUsage(record, 'deriveKey');
        const length = keyLength(lengthAlgorithm);
        return deriveBitsOf(normalized, record, length)
            .then((secret) => importKeyData('raw', new Uint8ArrayClass(secret), importAlgorithm, isExtractable, usages));
      });
    });
  }
  deriveBits(algorithm, baseKey, length = null) {
    return method(this, arguments.length, 2, () => {
      const identifier = toAlgorithmIdentifier(algorithm);
      const record = keyRecord(baseKey, 'The base key');
      const bits = length === null || length === undefined ? null : Number(length) >>> 0;
      const normalized = normalize(identifier, 'deriveBits');
      return inParallel(() => {
        requireAlgorithm(normalized, record);
        requireUsage(record, 'deriveBits');
        return deriveBitsOf(normalized, record, bits);
      });
    });
  }
  importKey(format, keyData, algorithm, extractable, keyUsages) {
    return method(this, arguments.length, 5, () => {
      const keyFormat = toFormat(format);
      const data = isBufferSource(keyData) ? copyBytes(keyData, 'The key data') : toJsonWebKey(keyData);
      const identifier = toAlgorithmIdentifier(algorithm);
      const isExtractable = !!extractable;
      const usages = toUsages(keyUsages);
      const isBytes = data instanceof Uint8ArrayClass;
      if (keyFormat === 'jwk' && isBytes) throw new TypeError('A "jwk" key must be given as a JSON Web Key');
      if (keyFormat !== 'jwk' && !isBytes) throw new TypeError(`A "${keyFormat}" key must be given as a BufferSource`);
      const normalized = normalize(identifier, 'importKey');
      return inParallel(() => importKeyData(keyFormat, data, normalized, isExtractable, usages));
    });
  }
  exportKey(format, key) {
    return method(this, arguments.length, 2, () => {
      const keyFormat = toFormat(format);
      const record = keyRecord(key, 'The key');
      return inParallel(() => exportKeyData(keyFormat, record));
    });
  }
  wrapKey(format, key, wrappingKey, wrapAlgorithm) {
    return method(this, arguments.length, 4, () => {
      const keyFormat = toFormat(format);
      const record = keyRecord(key, 'The key');
      const wrapping = keyRecord(wrappingKey, 'The wrapping key');
      const identifier = toAlgorithmIdentifier(wrapAlgorithm);
      const normalized = normalizeWrap(identifier, 'wrapKey', 'encrypt');
      return inParallel(() => {
        requireAlgorithm(normalized, wrapping);
        requireUsage(wrapping, 'wrapKey');
        return exportKeyData(keyFormat, record).then((exported) => {
          const bytes = keyFormat === 'jwk' ? new TextEncoderUtf8().encode(JSONStringify(exported)) : new Uint8ArrayClass(exported);
          if (normalized.name === 'AES-KW') return run({operation: 'encrypt', algorithm: 'AES-KW', key: wrapping.handle, data: bytes});
          return cipher(normalized, wrapping, bytes, true);
        });
      });
    });
  }
  unwrapKey(format, wrappedKey, unwrappingKey, unwrapAlgorithm, unwrappedKeyAlgorithm, extractable, keyUsages) {
    return method(this, arguments.length, 7, () => {
      const keyFormat = toFormat(format);
      const wrapped = copyBytes(wrappedKey, 'The wrapped key');
      const unwrapping = keyRecord(unwrappingKey, 'The unwrapping key');
      const identifier = toAlgorithmIdentifier(unwrapAlgorithm);
      const keyIdentifier = toAlgorithmIdentifier(unwrappedKeyAlgorithm);
      const isExtractable = !!extractable;
      const usages = toUsages(keyUsages);
      const normalized = normalizeWrap(identifier, 'unwrapKey', 'decrypt');
      const keyAlgorithm = normalize(keyIdentifier, 'importKey');
      return inParallel(() => {
        requireAlgorithm(normalized, unwrapping);
        requireUsage(unwrapping, 'unwrapKey');
        const unwrap = normalized.name === 'AES-KW'
            ? run({operation: 'decrypt', algorithm: 'AES-KW', key: unwrapping.handle, data: wrapped})
            : cipher(normalized, unwrapping, wrapped, false);
        return unwrap.then((bytes) => {
          let keyData = new Uint8ArrayClass(bytes);
          if (keyFormat === 'jwk') {
            let parsed;
            try { parsed = JSONParse(decodeUtf8(keyData)); } catch (e) { throw dataError('The unwrapped key is not a JSON Web Key'); }
            if (typeof parsed !== 'object' || parsed === null) throw dataError('The unwrapped key is not a JSON Web Key');
            keyData = toJsonWebKey(parsed);
          }
          return importKeyData(keyFormat, keyData, keyAlgorithm, isExtractable, usages);
        });
      });
    });
  }
}

function normalizeWrap(identifier, op, fallback) {
  try {
    return normalize(identifier, op);
  } catch (error) {
    if (!(error instanceof DOMExceptionClass) || error.name !== 'NotSupportedError') throw error;
    return normalize(identifier, fallback);
  }
}

// UTF-8 for wrapped JSON Web Keys, whatever the page did to the encoding interfaces.
class TextEncoderUtf8 {
  encode(text) {
    const bytes = [];
    for (const c of text) {
      let point = c.codePointAt(0);
      if (point >= 0xd800 && point <= 0xdfff) point = 0xfffd;
      if (point < 0x80) bytes.push(point);
      else if (point < 0x800) bytes.push(0xc0 | (point >> 6), 0x80 | (point & 63));
      else if (point < 0x10000) bytes.push(0xe0 | (point >> 12), 0x80 | ((point >> 6) & 63), 0x80 | (point & 63));
      else bytes.push(0xf0 | (point >> 18), 0x80 | ((point >> 12) & 63), 0x80 | ((point >> 6) & 63), 0x80 | (point & 63));
    }
    return new Uint8ArrayClass(bytes);
  }
}
function decodeUtf8(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length;) {
    const b = bytes[i];
    const extra = b < 0x80 ? 0 : b >= 0xf0 ? 3 : b >= 0xe0 ? 2 : b >= 0xc0 ? 1 : -1;
    if (extra < 0 || i + extra >= bytes.length + (extra ? 0 : 1)) throw new TypeError('not UTF-8');
    let point = extra === 0 ? b : b & (0x3f >> extra);
    for (let k = 1; k <= extra; k++) {
      const next = bytes[i + k];
      if ((next & 0xc0) !== 0x80) throw new TypeError('not UTF-8');
      point = (point << 6) | (next & 63);
    }
    text += String.fromCodePoint(point);
    i += extra + 1;
  }
  return text;
}

function crypt(algorithm, key, data, encrypt) {
  const identifier = toAlgorithmIdentifier(algorithm);
  const record = keyRecord(key, 'The key');
  const bytes = copyBytes(data, 'The data');
  const normalized = normalize(identifier, encrypt ? 'encrypt' : 'decrypt');
  return inParallel(() => {
    requireAlgorithm(normalized, record);
    requireUsage(record, encrypt ? 'encrypt' : 'decrypt');
    return cipher(normalized, record, bytes, encrypt);
  });
}

// Signs `data`, or verifies `signatureBytes` over it.
function signature(normalized, record, data, signatureBytes) {
  const verify = signatureBytes !== null;
  const name = normalized.name;
  const request = {operation: verify ? 'verify' : 'sign', algorithm: name, key: record.handle, data};
  if (verify) request.signature = signatureBytes;
  if (name !== 'HMAC') requireType(record, verify ? 'public' : 'private');
  request.hash = name === 'ECDSA' ? hashName(normalized) : hashName(record.algorithm);
  if (name === 'RSA-PSS') request.saltLength = normalized.saltLength;
  return run(request);
}

// Crypto.

const cryptos = new WeakSet();
class Crypto {
  constructor(token) { if (token !== illegal) illegalConstructor(); }
  getRandomValues(array) {
    if (!cryptos.has(this)) throw new TypeError('Illegal invocation');
    if (arguments.length < 1) throw new TypeError('1 argument required, but only 0 present');
    if (!isView(array)) throw new TypeError('The argument is not an ArrayBufferView');
    const tag = typedArrayTag.call(array);
    if (!INTEGER_ARRAYS.includes(tag))
      throw domError('TypeMismatchError', `The argument is ${tag === undefined ? 'a DataView' : 'a ' + tag}, not an integer array`);
    if (array.byteLength > 65536)
      throw domError('QuotaExceededError', `The array's byte length (${array.byteLength}) exceeds the number of bytes of entropy available (65536)`);
    native.randomFill(array);
    return array;
  }
}
const INTEGER_ARRAYS = ['Int8Array', 'Uint8Array', 'Uint8ClampedArray', 'Int16Array', 'Uint16Array', 'Int32Array', 'Uint32Array', 'BigInt64Array', 'BigUint64Array'];

function randomUUID() {
  if (!cryptos.has(this)) throw new TypeError('Illegal invocation');
  const bytes = new Uint8ArrayClass(16);
  native.randomFill(bytes);
  bytes[6] = (bytes[6] & 0x0f) | 0x40;
  bytes[8] = (bytes[8] & 0x3f) | 0x80;
  let hex = '';
  for (const byte of bytes) hex += (byte < 16 ? '0' : '') + byte.toString(16);
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

// Interface objects as the bindings of a browser make them: methods and accessors are
// enumerable, prototypes carry their interface's tag, constructors exist but refuse scripts.
function finishInterface(cls, name) {
  const proto = cls.prototype;
  for (const key of Object.getOwnPropertyNames(proto)) {
    if (key === 'constructor') continue;
    const descriptor = Object.getOwnPropertyDescriptor(proto, key);
    descriptor.enumerable = true;
    Object.defineProperty(proto, key, descriptor);
  }
  Object.defineProperty(proto, Symbol.toStringTag, {value: name, configurable: true});
  Object.defineProperty(global, name, {value: cls, writable: true, configurable: true, enumerable: false});
}

const crypto = new Crypto(illegal);
cryptos.add(crypto);
if (secureContext) {
  Object.defineProperty(Crypto.prototype, 'randomUUID', {value: randomUUID, writable: true, configurable: true, enumerable: true});
  const subtle = new SubtleCrypto(illegal);
  subtles.add(subtle);
  Object.defineProperty(Crypto.prototype, 'subtle', {
    get() { if (!cryptos.has(this)) throw new TypeError('Illegal invocation'); return subtle; },
    configurable: true, enumerable: true,
  });
  finishInterface(SubtleCrypto, 'SubtleCrypto');
  finishInterface(CryptoKey, 'CryptoKey');
}
finishInterface(Crypto, 'Crypto');
Object.defineProperty(global, 'crypto', {get() { return crypto; }, configurable: true, enumerable: true});
})
)JS";

}  // namespace content
