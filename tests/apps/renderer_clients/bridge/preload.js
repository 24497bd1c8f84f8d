// Runs in the runtime's isolated world and exposes an API to the page's main world through the
// world bridge; reports what the bridge refused to the main process.
const { ipc, rendererContextBridge: bridge } = require('brindlex');
const report = (...args) => ipc.send(false, 'report', args);
const errorOf = (call) => {
  try {
    call();
    return 'none';
  } catch (error) {
    return `${error.constructor === Error || error.constructor === TypeError} ${error.name}: ${error.message}`;
  }
};

const cyclic = { name: 'cyclic' };
cyclic.self = cyclic;
bridge.exposeApiInWorld(0, 'api', {
  report,
  ask: (n) => ipc.invoke(false, 'double', n),
  refuse: () => Promise.reject(new RangeError('refused in the preload')),
  fails: () => {
    const error = new TypeError('thrown in the preload');
    error.extra = 1;
    throw error;
  },
  throwsText: () => { throw 'just text'; },
  callBack: (fn) => fn('from the preload'),
  echo: (value) => value,
  nested: { list: [1, { x: 2 }], when: new Date(0), map: new Map([[1, 'one']]), cyclic },
});
report('conflict', errorOf(() => bridge.exposeApiInWorld(0, 'api', {})));
report('uncloneable', errorOf(() => bridge.exposeApiInWorld(0, 'bad', { p: new Proxy({}, {}) })));
report('main world', bridge._isCalledFromMainWorld());
