/*
 * Holds the script that gives a page its `performance` object and the entry classes behind it, as
 * text that evaluates to a function of `natives`, `idl` and `global`. Clock readings and loaded
 * resources come in through `natives`, while marks, measures and the navigation's times are kept
 * in the closure, shared by the classes. Document and window listeners fill in the navigation's
 * times as the load proceeds, so the function has to run before those events fire. Each query
 * pulls in the resources, merges them with the navigation entry, marks and measures, and sorts by
 * start time. The last lines expose the interfaces and the one Performance instance.
 */
#include "engine/renderer/performance_script.h"

namespace renderer {

// `global.structuredClone` is read once at the start, so it must be installed before this function
// runs. `MAKE` stays inside the closure, so page code calling a guarded constructor gets an
// illegal-constructor error; PerformanceMark alone passes it on itself. `collectResources()` steps
// by six, matching the six values the `resources` native pushes per resource; change both
// together. A navigation time of 0 means not reached yet, and `markTime()` throws for it, except
// that `navigationStart` is 0. In `measure()`, {start: 10, duration: 5} ends at 15, {end: 20,
// duration: 5} starts at 15, and without a start it begins at 0.
const char kPerformanceScript[] = R"JS(
(function (natives, idl, global) {
'use strict';
const {DOMException, EventTarget} = idl;
const structuredCloneOf = global.structuredClone;
const documentUrl = global.document ? global.document.URL : '';
// Entries are made here only, but for marks a page makes itself.
const MAKE = Symbol('make');

// The names of the legacy PerformanceTiming's attributes: a mark may not take one, and a
// measure reads them as the navigation's times.
const TIMING_NAMES = ['navigationStart', 'unloadEventStart', 'unloadEventEnd', 'redirectStart', 'redirectEnd',
  'fetchStart', 'domainLookupStart', 'domainLookupEnd', 'connectStart', 'connectEnd', 'secureConnectionStart',
  'requestStart', 'responseStart', 'responseEnd', 'domLoading', 'domInteractive', 'domContentLoadedEventStart',
  'domContentLoadedEventEnd', 'domComplete', 'loadEventStart', 'loadEventEnd'];

function timeStamp(value, what) {
  const number = Number(value);
  if (!Number.isFinite(number)) throw new TypeError(`${what} is not a finite number.`);
  return number;
}

class PerformanceEntry {
  #name;
  #entryType;
  #startTime;
  #duration;
  constructor(token, name, entryType, startTime, duration) {
    if (token !== MAKE) throw idl.illegalConstructor();
    this.#name = name;
    this.#entryType = entryType;
    this.#startTime = startTime;
    this.#duration = duration;
  }
  get name() { return this.#name; }
  get entryType() { return this.#entryType; }
  get startTime() { return this.#startTime; }
  get duration() { return this.#duration; }
  toJSON() { return {name: this.name, entryType: this.entryType, startTime: this.startTime, duration: this.duration}; }
}

class PerformanceMark extends PerformanceEntry {
  #detail;
  constructor(markName, markOptions = {}) {
    idl.requireArguments(arguments.length, 1, 'PerformanceMark');
    const name = idl.domString(markName);
    const options = idl.dictionary(markOptions, `Failed to construct 'PerformanceMark': The provided value`);
    if (TIMING_NAMES.includes(name))
      throw new DOMException(`Failed to construct 'PerformanceMark': '${name}' is part of the PerformanceTiming interface, and cannot be used as a mark name.`, 'SyntaxError');
    const detail = options.detail;
    let startTime;
    if (options.startTime !== undefined) {
      startTime = timeStamp(options.startTime, `Failed to construct 'PerformanceMark': The startTime`);
      if (startTime < 0) throw new TypeError(`Failed to construct 'PerformanceMark': '${name}' cannot have a negative start time.`);
    } else {
      startTime = natives.now();
    }
    super(MAKE, name, 'mark', startTime, 0);
    this.#detail = detail === undefined ? null : structuredCloneOf(detail);
  }
  get detail() { return this.#detail; }
  toJSON() { return {...super.toJSON(), detail: this.#detail}; }
}

class PerformanceMeasure extends PerformanceEntry {
  #detail;
  constructor(token, name, startTime, duration, detail) {
    super(token, name, 'measure', startTime, duration);
    this.#detail = detail;
  }
  get detail() { return this.#detail; }
  toJSON() { return {...super.toJSON(), detail: this.#detail}; }
}

// A resource's timing: of its fetch the engine knows the start and the end only, and its size.
class PerformanceResourceTiming extends PerformanceEntry {
  #initiatorType;
  #times;
  #size;
  #status;
  constructor(token, name, entryType, initiatorType, start, end, size, status) {
    super(token, name, entryType, start, end - start);
    this.#initiatorType = initiatorType;
    this.#times = {start, end};
    this.#size = size;
    this.#status = status;
  }
  get initiatorType() { return this.#initiatorType; }
  get nextHopProtocol() { return ''; }
  get deliveryType() { return ''; }
  get workerStart() { return 0; }
  get redirectStart() { return 0; }
  get redirectEnd() { return 0; }
  get fetchStart() { return this.#times.start; }
  get domainLookupStart() { return this.#times.start; }
  get domainLookupEnd() { return this.#times.start; }
  get connectStart() { return this.#times.start; }
  get connectEnd() { return this.#times.start; }
  get secureConnectionStart() { return 0; }
  get requestStart() { return this.#times.start; }
  get responseStart() { return this.#times.end; }
  get firstInterimResponseStart() { return 0; }
  get responseEnd() { return this.#times.end; }
  get transferSize() { return 0; }
  get encodedBodySize() { return this.#size; }
  get decodedBodySize() { return this.#size; }
  get responseStatus() { return this.#status; }
  get renderBlockingStatus() { return 'non-blocking'; }
  get serverTiming() { return []; }
  toJSON() {
    const json = super.toJSON();
    for (const key of ['initiatorType', 'nextHopProtocol', 'deliveryType', 'workerStart', 'redirectStart', 'redirectEnd', 'fetchStart',
                       'domainLookupStart', 'domainLookupEnd', 'connectStart', 'connectEnd', 'secureConnectionStart', 'requestStart',
                       'responseStart', 'firstInterimResponseStart', 'responseEnd', 'transferSize', 'encodedBodySize', 'decodedBodySize',
                       'responseStatus', 'renderBlockingStatus', 'serverTiming'])
      json[key] = this[key];
    return json;
  }
}

// The document's own navigation: its load's steps as this world saw them happen (0 until then).
const navigationTimes = {domInteractive: 0, domContentLoadedEventStart: 0, domContentLoadedEventEnd: 0, domComplete: 0,
                         loadEventStart: 0, loadEventEnd: 0};
class PerformanceNavigationTiming extends PerformanceResourceTiming {
  get unloadEventStart() { return 0; }
  get unloadEventEnd() { return 0; }
  get domInteractive() { return navigationTimes.domInteractive; }
  get domContentLoadedEventStart() { return navigationTimes.domContentLoadedEventStart; }
  get domContentLoadedEventEnd() { return navigationTimes.domContentLoadedEventEnd; }
  get domComplete() { return navigationTimes.domComplete; }
  get loadEventStart() { return navigationTimes.loadEventStart; }
  get loadEventEnd() { return navigationTimes.loadEventEnd; }
  get duration() { return navigationTimes.loadEventEnd; }
  get type() { return 'navigate'; }
  get redirectCount() { return 0; }
  toJSON() {
    const json = super.toJSON();
    for (const key of ['unloadEventStart', 'unloadEventEnd', 'domInteractive', 'domContentLoadedEventStart', 'domContentLoadedEventEnd',
                       'domComplete', 'loadEventStart', 'loadEventEnd', 'type', 'redirectCount'])
      json[key] = this[key];
    json.duration = this.duration;
    return json;
  }
}
const navigationEntry = new PerformanceNavigationTiming(MAKE, documentUrl, 'navigation', 'navigation', 0, 0, 0, 200);
if (global.document) {
  const now = () => natives.now();
  global.document.addEventListener('readystatechange', () => {
    if (global.document.readyState === 'interactive') navigationTimes.domInteractive = now();
    if (global.document.readyState === 'complete') navigationTimes.domComplete = now();
  });
  global.document.addEventListener('DOMContentLoaded', () => {
    navigationTimes.domContentLoadedEventStart = now();
    queueMicrotask(() => { navigationTimes.domContentLoadedEventEnd = now(); });
  });
  global.addEventListener('load', () => {
    navigationTimes.loadEventStart = now();
    queueMicrotask(() => { navigationTimes.loadEventEnd = now(); });
  });
}

// The legacy PerformanceTiming: the navigation's times in milliseconds since the epoch.
class PerformanceTiming {
  constructor(token) { if (token !== MAKE) throw idl.illegalConstructor(); }
  toJSON() { const json = {}; for (const name of TIMING_NAMES) json[name] = this[name]; return json; }
}
for (const name of TIMING_NAMES) {
  Object.defineProperty(PerformanceTiming.prototype, name, {
    get() {
      const start = Math.round(natives.timeOrigin());
      if (name === 'navigationStart' || name === 'fetchStart' || name === 'domLoading') return start;
      const relative = navigationTimes[name] ?? 0;
      return relative ? start + Math.round(relative) : 0;
    },
    enumerable: true, configurable: true,
  });
}
const timing = new PerformanceTiming(MAKE);

const marks = [];
const measures = [];
const resources = [];
function collectResources() {
  const flat = natives.resources(resources.length);
  for (let i = 0; i < flat.length; i += 6)
    resources.push(new PerformanceResourceTiming(MAKE, flat[i], 'resource', flat[i + 1], flat[i + 2], flat[i + 3], flat[i + 4], flat[i + 5]));
}
function allEntries() {
  collectResources();
  const entries = [navigationEntry, ...resources, ...marks, ...measures];
  // Stable: entries of one start time stay in the order they came.
  return entries.map((entry, index) => [entry, index])
      .sort((a, b) => a[0].startTime - b[0].startTime || a[1] - b[1]).map(([entry]) => entry);
}

// A mark's name or a time: the time of the latest mark of the name, a navigation time of the
// legacy timing's names, or the time itself.
function markTime(value, operation) {
  if (typeof value === 'number') {
    if (value < 0) throw new TypeError(`Failed to execute '${operation}' on 'Performance': '${value}' is a negative time stamp.`);
    return value;
  }
  const name = idl.domString(value);
  if (TIMING_NAMES.includes(name)) {
    if (name === 'navigationStart') return 0;
    const relative = navigationTimes[name] ?? 0;
    if (!relative) throw new DOMException(`Failed to execute '${operation}' on 'Performance': '${name}' is empty: either the event hasn't happened yet, or it would provide cross-origin timing information.`, 'InvalidAccessError');
    return relative;
  }
  for (let i = marks.length - 1; i >= 0; i--) if (marks[i].name === name) return marks[i].startTime;
  throw new DOMException(`Failed to execute '${operation}' on 'Performance': The mark '${name}' does not exist.`, 'SyntaxError');
}

class Performance extends EventTarget {
  constructor(token) { if (token !== MAKE) throw idl.illegalConstructor(); super(); }
  get timeOrigin() { return natives.timeOrigin(); }
  get timing() { return timing; }
  get navigation() { return {type: 0, redirectCount: 0, TYPE_NAVIGATE: 0, TYPE_RELOAD: 1, TYPE_BACK_FORWARD: 2, TYPE_RESERVED: 255}; }
  now() { return natives.now(); }
  mark(markName, markOptions = undefined) {
    idl.requireArguments(arguments.length, 1, 'mark', 'Performance');
    const mark = new PerformanceMark(markName, markOptions);
    marks.push(mark);
    return mark;
  }
  clearMarks(markName = undefined) { removeNamed(marks, markName); }
  measure(measureName, startOrMeasureOptions = undefined, endMark = undefined) {
    idl.requireArguments(arguments.length, 1, 'measure', 'Performance');
    const name = idl.domString(measureName);
    const isOptions = startOrMeasureOptions === undefined || startOrMeasureOptions === null ||
        typeof startOrMeasureOptions === 'object' || typeof startOrMeasureOptions === 'function';
    const options = isOptions ? idl.dictionary(startOrMeasureOptions, 'The options') : null;
    const given = options && ['start', 'end', 'duration', 'detail'].some((key) => options[key] !== undefined);
    if (given) {
      if (endMark !== undefined) throw new TypeError(`Failed to execute 'measure' on 'Performance': If a non-empty PerformanceMeasureOptions object was passed, |end_mark| must not be passed.`);
      if (options.start === undefined && options.end === undefined) throw new TypeError(`Failed to execute 'measure' on 'Performance': If a non-empty PerformanceMeasureOptions object was passed, at least one of its 'start' or 'end' properties must be present.`);
      if (options.start !== undefined && options.duration !== undefined && options.end !== undefined) throw new TypeError(`Failed to execute 'measure' on 'Performance': If a non-empty PerformanceMeasureOptions object was passed, it must not have all of its 'start', 'duration', and 'end' properties present.`);
    }
    const duration = given && options.duration !== undefined ? timeStamp(options.duration, 'The duration') : undefined;
    let end;
    if (endMark !== undefined) end = markTime(endMark, 'measure');
    else if (given && options.end !== undefined) end = markTime(options.end, 'measure');
    else if (given && options.start !== undefined && duration !== undefined) end = markTime(options.start, 'measure') + duration;
    else end = natives.now();
    let start;
    if (given && options.start !== undefined) start = markTime(options.start, 'measure');
    else if (given && duration !== undefined && options.end !== undefined) start = end - duration;
    else if (!isOptions) start = markTime(startOrMeasureOptions, 'measure');
    else start = 0;
    const detail = given && options.detail !== undefined && options.detail !== null ? structuredCloneOf(options.detail) : null;
    const measure = new PerformanceMeasure(MAKE, name, start, end - start, detail);
    measures.push(measure);
    return measure;
  }
  clearMeasures(measureName = undefined) { removeNamed(measures, measureName); }
  clearResourceTimings() { collectResources(); resources.length = 0; }
  getEntries() { return allEntries(); }
  getEntriesByType(type) {
    idl.requireArguments(arguments.length, 1, 'getEntriesByType', 'Performance');
    type = idl.domString(type);
    return allEntries().filter((entry) => entry.entryType === type);
  }
  getEntriesByName(name, type = undefined) {
    idl.requireArguments(arguments.length, 1, 'getEntriesByName', 'Performance');
    name = idl.domString(name);
    if (type !== undefined) type = idl.domString(type);
    return allEntries().filter((entry) => entry.name === name && (type === undefined || entry.entryType === type));
  }
  toJSON() { return {timeOrigin: this.timeOrigin, timing: timing.toJSON(), navigation: {type: 0, redirectCount: 0}}; }
}
function removeNamed(list, name) {
  if (name === undefined) { list.length = 0; return; }
  name = idl.domString(name);
  for (let i = list.length - 1; i >= 0; i--) if (list[i].name === name) list.splice(i, 1);
}

for (const [name, cls] of [['PerformanceEntry', PerformanceEntry], ['PerformanceMark', PerformanceMark], ['PerformanceMeasure', PerformanceMeasure],
                           ['PerformanceResourceTiming', PerformanceResourceTiming], ['PerformanceNavigationTiming', PerformanceNavigationTiming],
                           ['PerformanceTiming', PerformanceTiming], ['Performance', Performance]])
  idl.exposeInterface(name, idl.finishInterface(cls, name));
idl.exposeOperation('performance', new Performance(MAKE));
})
)JS";

}  // namespace renderer
