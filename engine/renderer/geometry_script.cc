/*
 * Implements DOM points, rectangles, quads and 4x4 matrices as JavaScript in a C++ string, which
 * evaluates to a function that registers the classes through idl. Constructors store plain numbers
 * in the WeakMaps, and accessors fetch them back through stateOf. Matrix input, whether a
 * dictionary, a number sequence, a typed array or transform text, is first reduced to a {m, is2D}
 * pair. The non-mutating matrix operations copy that pair into a new DOMMatrix and run the
 * matching Self method on it, so the arithmetic is written once. Once is2D turns false on an
 * object, only setMatrixValue can make it true again.
 */
#include "engine/renderer/geometry_script.h"

namespace renderer {

// multiply(a, b) applies b to a point first, so 'translate(10px) scale(2)' takes x = 3 to 6 and
// then 16; swapping the arguments would give 26. scaleSelf wraps the scaling in two translations
// to hold its origin still: with scale 2 and origin 10, x = 10 stays 10. rotateSelf treats a lone
// argument as the Z angle and must update is2D before choosing rotation2d. adopt slices the array
// so that a copy never shares entries with its source. invertSelf does not throw on a singular
// matrix: it fills all sixteen entries with NaN and clears is2D, after which toString throws
// InvalidStateError.
const char kGeometryScript[] = R"JS(
(function (natives, idl, global) {
'use strict';
const {DOMException} = idl;

// Each object's numbers live here, by object, so that the writable interfaces (which extend the
// read-only ones) reach them and a getter called on anything else throws.
const points = new WeakMap();
const rects = new WeakMap();
const quads = new WeakMap();
const matrices = new WeakMap();

function stateOf(map, object, name) {
  const state = map.get(object);
  if (!state) throw new TypeError(`Illegal invocation: the receiver is not a ${name}.`);
  return state;
}
const number = (value) => Number(value);
const member = (init, key, fallback) => (init[key] === undefined ? fallback : Number(init[key]));
// The NaN-safe minimum and maximum: any NaN gives NaN.
const safeMin = (...values) => (values.some(Number.isNaN) ? NaN : Math.min(...values));
const safeMax = (...values) => (values.some(Number.isNaN) ? NaN : Math.max(...values));

// ---- DOMPointReadOnly, DOMPoint ----

class DOMPointReadOnly {
  constructor(x = 0, y = 0, z = 0, w = 1) {
    points.set(this, {x: number(x), y: number(y), z: number(z), w: number(w)});
  }
  static fromPoint(other = undefined) { return pointFrom(this === DOMPoint ? DOMPoint : DOMPointReadOnly, other); }
  get x() { return stateOf(points, this, 'DOMPointReadOnly').x; }
  get y() { return stateOf(points, this, 'DOMPointReadOnly').y; }
  get z() { return stateOf(points, this, 'DOMPointReadOnly').z; }
  get w() { return stateOf(points, this, 'DOMPointReadOnly').w; }
  matrixTransform(matrix = undefined) {
    const {x, y, z, w} = stateOf(points, this, 'DOMPointReadOnly');
    const values = matrixFromInit(matrix);
    return transformPoint(values.m, {x, y, z, w});
  }
  toJSON() {
    const {x, y, z, w} = stateOf(points, this, 'DOMPointReadOnly');
    return {x, y, z, w};
  }
}

class DOMPoint extends DOMPointReadOnly {
  static fromPoint(other = undefined) { return pointFrom(DOMPoint, other); }
  get x() { return stateOf(points, this, 'DOMPoint').x; }
  set x(value) { stateOf(points, this, 'DOMPoint').x = number(value); }
  get y() { return stateOf(points, this, 'DOMPoint').y; }
  set y(value) { stateOf(points, this, 'DOMPoint').y = number(value); }
  get z() { return stateOf(points, this, 'DOMPoint').z; }
  set z(value) { stateOf(points, this, 'DOMPoint').z = number(value); }
  get w() { return stateOf(points, this, 'DOMPoint').w; }
  set w(value) { stateOf(points, this, 'DOMPoint').w = number(value); }
}

function pointFrom(cls, other) {
  const init = idl.dictionary(other, 'The point');
  return new cls(member(init, 'x', 0), member(init, 'y', 0), member(init, 'z', 0), member(init, 'w', 1));
}

// ---- DOMRectReadOnly, DOMRect ----

class DOMRectReadOnly {
  constructor(x = 0, y = 0, width = 0, height = 0) {
    rects.set(this, {x: number(x), y: number(y), width: number(width), height: number(height)});
  }
  static fromRect(other = undefined) { return rectFrom(this === DOMRect ? DOMRect : DOMRectReadOnly, other); }
  get x() { return stateOf(rects, this, 'DOMRectReadOnly').x; }
  get y() { return stateOf(rects, this, 'DOMRectReadOnly').y; }
  get width() { return stateOf(rects, this, 'DOMRectReadOnly').width; }
  get height() { return stateOf(rects, this, 'DOMRectReadOnly').height; }
  get top() { const r = stateOf(rects, this, 'DOMRectReadOnly'); return safeMin(r.y, r.y + r.height); }
  get right() { const r = stateOf(rects, this, 'DOMRectReadOnly'); return safeMax(r.x, r.x + r.width); }
  get bottom() { const r = stateOf(rects, this, 'DOMRectReadOnly'); return safeMax(r.y, r.y + r.height); }
  get left() { const r = stateOf(rects, this, 'DOMRectReadOnly'); return safeMin(r.x, r.x + r.width); }
  toJSON() {
    const {x, y, width, height} = stateOf(rects, this, 'DOMRectReadOnly');
    return {x, y, width, height, top: this.top, right: this.right, bottom: this.bottom, left: this.left};
  }
}

class DOMRect extends DOMRectReadOnly {
  static fromRect(other = undefined) { return rectFrom(DOMRect, other); }
  get x() { return stateOf(rects, this, 'DOMRect').x; }
  set x(value) { stateOf(rects, this, 'DOMRect').x = number(value); }
  get y() { return stateOf(rects, this, 'DOMRect').y; }
  set y(value) { stateOf(rects, this, 'DOMRect').y = number(value); }
  get width() { return stateOf(rects, this, 'DOMRect').width; }
  set width(value) { stateOf(rects, this, 'DOMRect').width = number(value); }
  get height() { return stateOf(rects, this, 'DOMRect').height; }
  set height(value) { stateOf(rects, this, 'DOMRect').height = number(value); }
}

function rectFrom(cls, other) {
  const init = idl.dictionary(other, 'The rectangle');
  return new cls(member(init, 'x', 0), member(init, 'y', 0), member(init, 'width', 0), member(init, 'height', 0));
}

// ---- DOMQuad ----

class DOMQuad {
  constructor(p1 = undefined, p2 = undefined, p3 = undefined, p4 = undefined) {
    quads.set(this, {points: [p1, p2, p3, p4].map((point) => pointFrom(DOMPoint, point))});
  }
  static fromRect(other = undefined) {
    const init = idl.dictionary(other, 'The rectangle');
    const x = member(init, 'x', 0), y = member(init, 'y', 0);
    const width = member(init, 'width', 0), height = member(init, 'height', 0);
    return new DOMQuad({x, y}, {x: x + width, y}, {x: x + width, y: y + height}, {x, y: y + height});
  }
  static fromQuad(other = undefined) {
    const init = idl.dictionary(other, 'The quad');
    return new DOMQuad(init.p1, init.p2, init.p3, init.p4);
  }
  get p1() { return stateOf(quads, this, 'DOMQuad').points[0]; }
  get p2() { return stateOf(quads, this, 'DOMQuad').points[1]; }
  get p3() { return stateOf(quads, this, 'DOMQuad').points[2]; }
  get p4() { return stateOf(quads, this, 'DOMQuad').points[3]; }
  getBounds() {
    const corners = stateOf(quads, this, 'DOMQuad').points;
    const xs = corners.map((point) => point.x);
    const ys = corners.map((point) => point.y);
    const left = safeMin(...xs), top = safeMin(...ys);
    return new DOMRect(left, top, safeMax(...xs) - left, safeMax(...ys) - top);
  }
  toJSON() {
    const [p1, p2, p3, p4] = stateOf(quads, this, 'DOMQuad').points;
    return {p1, p2, p3, p4};
  }
}

// ---- Matrices ----
// Sixteen numbers in the order m11, m12, m13, m14, m21, ..., m44: m[c * 4 + r] is the entry in
// row r and column c of the matrix that multiplies column vectors.

const NAMES = ['m11', 'm12', 'm13', 'm14', 'm21', 'm22', 'm23', 'm24',
               'm31', 'm32', 'm33', 'm34', 'm41', 'm42', 'm43', 'm44'];
const ALIASES = {a: 0, b: 1, c: 4, d: 5, e: 12, f: 13};
// The entries that make a matrix 3D when they leave these values.
const THREE_D = {2: 0, 3: 0, 6: 0, 7: 0, 8: 0, 9: 0, 10: 1, 11: 0, 14: 0, 15: 1};
const identity = () => [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1];

function multiply(a, b) {
  const product = new Array(16);
  for (let c = 0; c < 4; c++) {
    for (let r = 0; r < 4; r++) {
      let sum = 0;
      for (let k = 0; k < 4; k++) sum += a[k * 4 + r] * b[c * 4 + k];
      product[c * 4 + r] = sum;
    }
  }
  return product;
}
const matrix2d = (a, b, c, d, e, f) => [a, b, 0, 0, c, d, 0, 0, 0, 0, 1, 0, e, f, 0, 1];
const translation = (x, y, z) => [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1];
const scaling = (x, y, z) => [x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1];
const radians = (degrees) => (degrees * Math.PI) / 180;
function rotation(x, y, z, degrees) {
  const length = Math.hypot(x, y, z);
  if (length === 0 || !Number.isFinite(length)) return identity();
  [x, y, z] = [x / length, y / length, z / length];
  const half = radians(degrees) / 2;
  const sc = Math.sin(half) * Math.cos(half);
  const sq = Math.sin(half) * Math.sin(half);
  return [
    1 - 2 * (y * y + z * z) * sq, 2 * (x * y * sq + z * sc), 2 * (x * z * sq - y * sc), 0,
    2 * (x * y * sq - z * sc), 1 - 2 * (x * x + z * z) * sq, 2 * (y * z * sq + x * sc), 0,
    2 * (x * z * sq + y * sc), 2 * (y * z * sq - x * sc), 1 - 2 * (x * x + y * y) * sq, 0,
    0, 0, 0, 1,
  ];
}
function rotation2d(degrees) {
  const angle = radians(degrees);
  const cos = Math.cos(angle), sin = Math.sin(angle);
  return matrix2d(cos, sin, -sin, cos, 0, 0);
}
const skewing = (ax, ay) => matrix2d(1, Math.tan(radians(ay)), Math.tan(radians(ax)), 1, 0, 0);

// The inverse by cofactors, or null when the determinant is 0 or not finite.
function inverse(m) {
  const inv = new Array(16);
  inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
  inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
  inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
  inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
  inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
  inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
  inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
  inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
  inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] + m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
  inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
  inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
  inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
  inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
  inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] + m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
  inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] - m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
  inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
  const determinant = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
  if (determinant === 0 || !Number.isFinite(determinant)) return null;
  return inv.map((value) => value / determinant);
}
// The inverse of a 2D matrix by its six numbers, which keeps the zeros a 2D matrix has exact.
function inverse2d(m) {
  const [a, b, c, d, e, f] = [m[0], m[1], m[4], m[5], m[12], m[13]];
  const determinant = a * d - b * c;
  if (determinant === 0 || !Number.isFinite(determinant)) return null;
  return matrix2d(d / determinant, -b / determinant, -c / determinant, a / determinant,
                  (c * f - d * e) / determinant, (b * e - a * f) / determinant);
}

function transformPoint(m, {x, y, z, w}) {
  return new DOMPoint(m[0] * x + m[4] * y + m[8] * z + m[12] * w,
                      m[1] * x + m[5] * y + m[9] * z + m[13] * w,
                      m[2] * x + m[6] * y + m[10] * z + m[14] * w,
                      m[3] * x + m[7] * y + m[11] * z + m[15] * w);
}

// DOMMatrixInit after the standard's check: members that say the same entry twice must agree,
// and a dictionary that says it is 2D may not set the 3D entries.
function matrixFromInit(other) {
  const init = idl.dictionary(other, 'The matrix');
  const read = (key) => (init[key] === undefined ? undefined : Number(init[key]));
  const m = identity();
  for (const [alias, index] of Object.entries(ALIASES)) {
    const short = read(alias), long = read(NAMES[index]);
    if (short !== undefined && long !== undefined && !Object.is(short, long) && !(short === 0 && long === 0))
      throw new TypeError(`The matrix's ${alias} and ${NAMES[index]} members differ.`);
    const value = long !== undefined ? long : short;
    if (value !== undefined) m[index] = value;
  }
  let threeD = false;
  for (const [index, neutral] of Object.entries(THREE_D)) {
    const value = read(NAMES[index]);
    if (value === undefined) continue;
    m[index] = value;
    if (!Object.is(value, neutral) && !(neutral === 0 && value === 0)) threeD = true;
  }
  const is2D = init.is2D === undefined ? undefined : Boolean(init.is2D);
  if (is2D === true && threeD)
    throw new TypeError('A matrix whose is2D member is true cannot set its 3D members.');
  return {m, is2D: is2D === undefined ? !threeD : is2D};
}

// ---- CSS transform lists ----

const LENGTH_UNITS = new Set(['px']);
const ANGLE_FACTORS = {deg: 1, grad: 0.9, rad: 180 / Math.PI, turn: 360};
const syntaxError = (text) => new DOMException(`Failed to parse '${text}' as a transform list.`, 'SyntaxError');

// [{name, args: [{value, unit}]}], or throws the SyntaxError.
function parseTransformList(text) {
  const functions = [];
  const pattern = /\s*([a-zA-Z0-9]+)\(\s*([^()]*?)\s*\)\s*/y;
  let at = 0;
  while (at < text.length) {
    pattern.lastIndex = at;
    const match = pattern.exec(text);
    if (!match) throw syntaxError(text);
    at = pattern.lastIndex;
    const args = match[2] === '' ? [] : match[2].split(/\s*,\s*/).map((arg) => {
      const parts = /^([+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?)([a-zA-Z%]*)$/.exec(arg);
      if (!parts) throw syntaxError(text);
      return {value: Number(parts[1]), unit: parts[2].toLowerCase()};
    });
    functions.push({name: match[1].toLowerCase(), args});
  }
  if (!functions.length) throw syntaxError(text);
  return functions;
}

// The matrix of one transform function, and whether it is a 3D one.
function transformFunctionMatrix({name, args}, text) {
  const count = (...allowed) => { if (!allowed.includes(args.length)) throw syntaxError(text); };
  const plain = (arg) => { if (arg.unit !== '') throw syntaxError(text); return arg.value; };
  const length = (arg) => {
    if (arg === undefined) return 0;
    if (arg.unit === '' ? arg.value !== 0 : !LENGTH_UNITS.has(arg.unit)) throw syntaxError(text);
    return arg.value;
  };
  const angle = (arg) => {
    if (arg.unit === '') { if (arg.value !== 0) throw syntaxError(text); return 0; }
    if (!(arg.unit in ANGLE_FACTORS)) throw syntaxError(text);
    return arg.value * ANGLE_FACTORS[arg.unit];
  };
  switch (name) {
    case 'matrix': count(6); return {m: matrix2d(...args.map(plain)), threeD: false};
    case 'matrix3d': count(16); return {m: args.map(plain), threeD: true};
    case 'translate': count(1, 2); return {m: translation(length(args[0]), length(args[1]), 0), threeD: false};
    case 'translatex': count(1); return {m: translation(length(args[0]), 0, 0), threeD: false};
    case 'translatey': count(1); return {m: translation(0, length(args[0]), 0), threeD: false};
    case 'translatez': count(1); return {m: translation(0, 0, length(args[0])), threeD: true};
    case 'translate3d': count(3); return {m: translation(...args.map(length)), threeD: true};
    case 'scale': {
      count(1, 2);
      const x = plain(args[0]);
      return {m: scaling(x, args.length > 1 ? plain(args[1]) : x, 1), threeD: false};
    }
    case 'scalex': count(1); return {m: scaling(plain(args[0]), 1, 1), threeD: false};
    case 'scaley': count(1); return {m: scaling(1, plain(args[0]), 1), threeD: false};
    case 'scalez': count(1); return {m: scaling(1, 1, plain(args[0])), threeD: true};
    case 'scale3d': count(3); return {m: scaling(...args.map(plain)), threeD: true};
    case 'rotate': case 'rotatez': count(1); return {m: rotation2d(angle(args[0])), threeD: name === 'rotatez'};
    case 'rotatex': count(1); return {m: rotation(1, 0, 0, angle(args[0])), threeD: true};
    case 'rotatey': count(1); return {m: rotation(0, 1, 0, angle(args[0])), threeD: true};
    case 'rotate3d': count(4); return {m: rotation(plain(args[0]), plain(args[1]), plain(args[2]), angle(args[3])), threeD: true};
    case 'skew': count(1, 2); return {m: skewing(angle(args[0]), args.length > 1 ? angle(args[1]) : 0), threeD: false};
    case 'skewx': count(1); return {m: skewing(angle(args[0]), 0), threeD: false};
    case 'skewy': count(1); return {m: skewing(0, angle(args[0])), threeD: false};
    case 'perspective': {
      count(1);
      const depth = length(args[0]);
      if (depth < 0) throw syntaxError(text);
      const m = identity();
      if (depth !== 0) m[11] = -1 / depth;
      return {m, threeD: true};
    }
    default: throw syntaxError(text);
  }
}

function matrixFromTransformList(text) {
  const trimmed = text.trim();
  if (trimmed === '' || trimmed.toLowerCase() === 'none') return {m: identity(), is2D: true};
  let m = identity();
  let is2D = true;
  for (const fn of parseTransformList(trimmed)) {
    const part = transformFunctionMatrix(fn, text);
    m = multiply(m, part.m);
    if (part.threeD) is2D = false;
  }
  return {m, is2D};
}

function matrixFromSequence(values) {
  if (values.length === 6) return {m: matrix2d(...values), is2D: true};
  if (values.length === 16) return {m: values.slice(), is2D: false};
  throw new TypeError(`A matrix takes 6 or 16 numbers, not ${values.length}.`);
}

const serialize = (value) => `${value}`;

class DOMMatrixReadOnly {
  constructor(init = undefined) {
    let made;
    if (init === undefined) made = {m: identity(), is2D: true};
    else if (typeof init === 'string') made = matrixFromTransformList(init);
    else if (init !== null && typeof init === 'object' && typeof init[Symbol.iterator] === 'function')
      made = matrixFromSequence(Array.from(init, Number));
    else made = matrixFromTransformList(`${init}`);
    matrices.set(this, made);
  }
  static fromMatrix(other = undefined) { return adopt(this === DOMMatrix ? DOMMatrix : DOMMatrixReadOnly, matrixFromInit(other)); }
  static fromFloat32Array(array) { return fromTypedArray(this === DOMMatrix ? DOMMatrix : DOMMatrixReadOnly, array, Float32Array); }
  static fromFloat64Array(array) { return fromTypedArray(this === DOMMatrix ? DOMMatrix : DOMMatrixReadOnly, array, Float64Array); }

  get is2D() { return stateOf(matrices, this, 'DOMMatrixReadOnly').is2D; }
  get isIdentity() {
    const expected = identity();
    return stateOf(matrices, this, 'DOMMatrixReadOnly').m.every((value, i) => value === expected[i]);
  }

  translate(tx = 0, ty = 0, tz = 0) { return copyOf(this).translateSelf(tx, ty, tz); }
  scale(scaleX = 1, scaleY = undefined, scaleZ = 1, originX = 0, originY = 0, originZ = 0) {
    return copyOf(this).scaleSelf(scaleX, scaleY, scaleZ, originX, originY, originZ);
  }
  scaleNonUniform(scaleX = 1, scaleY = 1) { return copyOf(this).scaleSelf(scaleX, scaleY, 1, 0, 0, 0); }
  scale3d(scale = 1, originX = 0, originY = 0, originZ = 0) { return copyOf(this).scale3dSelf(scale, originX, originY, originZ); }
  rotate(rotX = 0, rotY = undefined, rotZ = undefined) { return copyOf(this).rotateSelf(rotX, rotY, rotZ); }
  rotateFromVector(x = 0, y = 0) { return copyOf(this).rotateFromVectorSelf(x, y); }
  rotateAxisAngle(x = 0, y = 0, z = 0, angle = 0) { return copyOf(this).rotateAxisAngleSelf(x, y, z, angle); }
  skewX(sx = 0) { return copyOf(this).skewXSelf(sx); }
  skewY(sy = 0) { return copyOf(this).skewYSelf(sy); }
  multiply(other = undefined) { return copyOf(this).multiplySelf(other); }
  flipX() { return copyOf(this).multiplySelf({a: -1, b: 0, c: 0, d: 1, e: 0, f: 0}); }
  flipY() { return copyOf(this).multiplySelf({a: 1, b: 0, c: 0, d: -1, e: 0, f: 0}); }
  inverse() { return copyOf(this).invertSelf(); }

  transformPoint(point = undefined) {
    const {m} = stateOf(matrices, this, 'DOMMatrixReadOnly');
    const init = idl.dictionary(point, 'The point');
    return transformPoint(m, {x: member(init, 'x', 0), y: member(init, 'y', 0), z: member(init, 'z', 0), w: member(init, 'w', 1)});
  }
  toFloat32Array() { return new Float32Array(stateOf(matrices, this, 'DOMMatrixReadOnly').m); }
  toFloat64Array() { return new Float64Array(stateOf(matrices, this, 'DOMMatrixReadOnly').m); }
  toJSON() {
    const {m, is2D} = stateOf(matrices, this, 'DOMMatrixReadOnly');
    const json = {a: m[0], b: m[1], c: m[4], d: m[5], e: m[12], f: m[13]};
    NAMES.forEach((name, i) => { json[name] = m[i]; });
    json.is2D = is2D;
    json.isIdentity = this.isIdentity;
    return json;
  }
  toString() {
    const {m, is2D} = stateOf(matrices, this, 'DOMMatrixReadOnly');
    if (!m.every(Number.isFinite))
      throw new DOMException('A matrix with a value that is not finite cannot be written as a transform.', 'InvalidStateError');
    if (is2D) return `matrix(${[m[0], m[1], m[4], m[5], m[12], m[13]].map(serialize).join(', ')})`;
    return `matrix3d(${m.map(serialize).join(', ')})`;
  }
}

// The read-only attributes: a to f and m11 to m44.
for (const [name, index] of [...Object.entries(ALIASES), ...NAMES.map((name, i) => [name, i])]) {
  Object.defineProperty(DOMMatrixReadOnly.prototype, name, {
    get() { return stateOf(matrices, this, 'DOMMatrixReadOnly').m[index]; },
    configurable: true,
  });
}

function adopt(cls, made) {
  const matrix = new cls();
  matrices.set(matrix, {m: made.m.slice(), is2D: made.is2D});
  return matrix;
}
function copyOf(matrix) { return adopt(DOMMatrix, stateOf(matrices, matrix, 'DOMMatrixReadOnly')); }
function fromTypedArray(cls, array, type) {
  if (!(array instanceof type)) throw new TypeError(`The argument is not a ${type.name}.`);
  return adopt(cls, matrixFromSequence(Array.from(array)));
}

class DOMMatrix extends DOMMatrixReadOnly {
  static fromMatrix(other = undefined) { return adopt(DOMMatrix, matrixFromInit(other)); }
  static fromFloat32Array(array) { return fromTypedArray(DOMMatrix, array, Float32Array); }
  static fromFloat64Array(array) { return fromTypedArray(DOMMatrix, array, Float64Array); }

  multiplySelf(other = undefined) {
    const state = stateOf(matrices, this, 'DOMMatrix');
    const given = matrixFromInit(other);
    state.m = multiply(state.m, given.m);
    state.is2D = state.is2D && given.is2D;
    return this;
  }
  preMultiplySelf(other = undefined) {
    const state = stateOf(matrices, this, 'DOMMatrix');
    const given = matrixFromInit(other);
    state.m = multiply(given.m, state.m);
    state.is2D = state.is2D && given.is2D;
    return this;
  }
  translateSelf(tx = 0, ty = 0, tz = 0) {
    const state = stateOf(matrices, this, 'DOMMatrix');
    [tx, ty, tz] = [tx, ty, tz].map(number);
    state.m = multiply(state.m, translation(tx, ty, tz));
    if (tz !== 0) state.is2D = false;
    return this;
  }
  scaleSelf(scaleX = 1, scaleY = undefined, scaleZ = 1, originX = 0, originY = 0, originZ = 0) {
    const state = stateOf(matrices, this, 'DOMMatrix');
    scaleX = number(scaleX);
    scaleY = scaleY === undefined ? scaleX : number(scaleY);
    [scaleZ, originX, originY, originZ] = [scaleZ, originX, originY, originZ].map(number);
    state.m = multiply(multiply(multiply(state.m, translation(originX, originY, originZ)),
                                scaling(scaleX, scaleY, scaleZ)),
                       translation(-originX, -originY, -originZ));
    if (scaleZ !== 1 || originZ !== 0) state.is2D = false;
    return this;
  }
  scale3dSelf(scale = 1, originX = 0, originY = 0, originZ = 0) {
    const state = stateOf(matrices, this, 'DOMMatrix');
    [scale, originX, originY, originZ] = [scale, originX, originY, originZ].map(number);
    state.m = multiply(multiply(multiply(state.m, translation(originX, originY, originZ)),
                                scaling(scale, scale, scale)),
                       translation(-originX, -originY, -originZ));
    if (scale !== 1) state.is2D = false;
    return this;
  }
  rotateSelf(rotX = 0, rotY = undefined, rotZ = undefined) {
    const state = stateOf(matrices, this, 'DOMMatrix');
    rotX = number(rotX);
    if (rotY === undefined && rotZ === undefined) [rotX, rotY, rotZ] = [0, 0, rotX];
    rotY = rotY === undefined ? 0 : number(rotY);
    rotZ = rotZ === undefined ? 0 : number(rotZ);
    if (rotX !== 0 || rotY !== 0) state.is2D = false;
    state.m = multiply(state.m, state.is2D ? rotation2d(rotZ) : rotation(0, 0, 1, rotZ));
    state.m = multiply(state.m, rotation(0, 1, 0, rotY));
    state.m = multiply(state.m, rotation(1, 0, 0, rotX));
    return this;
  }
  rotateFromVectorSelf(x = 0, y = 0) {
    const state = stateOf(matrices, this, 'DOMMatrix');
    [x, y] = [x, y].map(number);
    const degrees = x === 0 && y === 0 ? 0 : (Math.atan2(y, x) * 180) / Math.PI;
    state.m = multiply(state.m, rotation2d(degrees));
    return this;
  }
  rotateAxisAngleSelf(x = 0, y = 0, z = 0, angle = 0) {
    const state = stateOf(matrices, this, 'DOMMatrix');
    [x, y, z, angle] = [x, y, z, angle].map(number);
    state.m = multiply(state.m, rotation(x, y, z, angle));
    if (x !== 0 || y !== 0) state.is2D = false;
    return this;
  }
  skewXSelf(sx = 0) {
    const state = stateOf(matrices, this, 'DOMMatrix');
    state.m = multiply(state.m, skewing(number(sx), 0));
    return this;
  }
  skewYSelf(sy = 0) {
    const state = stateOf(matrices, this, 'DOMMatrix');
    state.m = multiply(state.m, skewing(0, number(sy)));
    return this;
  }
  invertSelf() {
    const state = stateOf(matrices, this, 'DOMMatrix');
    const inverted = state.is2D ? inverse2d(state.m) : inverse(state.m);
    if (inverted) {
      state.m = inverted;
    } else {
      state.m = new Array(16).fill(NaN);
      state.is2D = false;
    }
    return this;
  }
  setMatrixValue(transformList) {
    idl.requireArguments(arguments.length, 1, 'setMatrixValue', 'DOMMatrix');
    const state = stateOf(matrices, this, 'DOMMatrix');
    const made = matrixFromTransformList(`${transformList}`);
    state.m = made.m;
    state.is2D = made.is2D;
    return this;
  }
}

// The writable attributes: setting a 3D entry away from its neutral value makes the matrix 3D.
for (const [name, index] of [...Object.entries(ALIASES), ...NAMES.map((name, i) => [name, i])]) {
  Object.defineProperty(DOMMatrix.prototype, name, {
    get() { return stateOf(matrices, this, 'DOMMatrix').m[index]; },
    set(value) {
      const state = stateOf(matrices, this, 'DOMMatrix');
      state.m[index] = number(value);
      if (index in THREE_D && !(state.m[index] === THREE_D[index])) state.is2D = false;
    },
    configurable: true,
  });
}

for (const [name, cls] of [['DOMPointReadOnly', DOMPointReadOnly], ['DOMPoint', DOMPoint],
                           ['DOMRectReadOnly', DOMRectReadOnly], ['DOMRect', DOMRect],
                           ['DOMQuad', DOMQuad], ['DOMMatrixReadOnly', DOMMatrixReadOnly],
                           ['DOMMatrix', DOMMatrix]]) {
  idl.finishInterface(cls, name);
  idl.exposeInterface(name, cls);
}
// The legacy name pages still use for the same interface.
idl.exposeInterface('WebKitCSSMatrix', DOMMatrix);
})
)JS";

}  // namespace renderer
