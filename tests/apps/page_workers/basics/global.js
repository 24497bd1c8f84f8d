// Describes this worker's global: its chain, location, navigator and which interfaces it has.
const chain = [];
for (let at = Object.getPrototypeOf(self); at; at = Object.getPrototypeOf(at))
  chain.push(Object.prototype.toString.call(at).slice(8, -1));
const names = ['Event', 'EventTarget', 'MessageEvent', 'ErrorEvent', 'AbortController', 'MessageChannel', 'DOMException',
               'URL', 'TextEncoder', 'TextDecoder', 'atob', 'Blob', 'FileReader', 'FormData', 'ReadableStream', 'DOMMatrix',
               'structuredClone', 'queueMicrotask', 'setTimeout', 'document', 'window', 'Worker', 'fetch'];
postMessage([
  chain.join(' > '),
  `self=${self === globalThis} name=${JSON.stringify(name)} location=${location.pathname} ${location instanceof WorkerLocation} origin=${self.origin === location.origin}`,
  `navigator: ${navigator instanceof WorkerNavigator} ${navigator.userAgent.startsWith("Mozilla/")} ${navigator.hardwareConcurrency > 0} ${navigator.onLine}`,
  names.map((key) => `${key}:${typeof self[key]}`).join(' '),
  `illegal: ${(() => { try { new WorkerGlobalScope(); return 'none'; } catch (e) { return e.name; } })()}`,
]);
