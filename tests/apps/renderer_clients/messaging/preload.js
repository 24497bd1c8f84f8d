// Talks to the main process through the messaging member of the `brindlex` module: each call
// kind once, then what the main process sends back, and what refused calls throw.
const { ipc } = require('brindlex');
const report = (...args) => ipc.send(false, 'report', args);

const errorOf = (call) => {
  try {
    call();
    return 'none';
  } catch (error) {
    return `${error.name}: ${error.message}`;
  }
};

ipc.on('to-page', (event, ...args) => report('on', args, event.ports.length, event.sender === ipc));
ipc.once('to-page', (event, ...args) => report('once', args));
const removed = () => report('removed listener heard');
ipc.on('to-page', removed);
ipc.removeListener('to-page', removed);
ipc.on('internal-too', () => report('an internal message reached a listener'));
ipc.on('ported', (event, message) => {
  report('ported', message, event.ports.length);
  event.ports[0].onmessage = ({ data }) => {
    report('port message', data);
    ipc.send(false, 'done', []);
  };
  event.ports[0].start();
});

report('keys', Object.keys(require('brindlex')).includes('ipc'), Object.keys(ipc).length);
ipc.invoke(false, 'double', 21).then((value) => report('invoked', value));
report('synced', ipc.sendSync(false, 'sync', 'ping'));
ipc.sendToHost('to-embedder', 'up');
const { port1, port2 } = new MessageChannel();
port1.onmessage = ({ data }) => report('page port heard', data);
ipc.postMessage('with-port', 'take this', [port2]);
report('errors', errorOf(() => ipc.send(false, 'x', () => 1)),
       errorOf(() => ipc.on('x', 'not a function')),
       errorOf(() => ipc.postMessage('x', 1, 'not a list')));
