// Hears the main process's channel and port messages in the world the preload runs in, and
// answers from there.
const { ipc } = require('brindlex');
globalThis.heardHere = [];
globalThis.messaging = 'the messaging';
const hear = (channel) => (event, ...args) => {
  heardHere.push(channel);
  ipc.send(false, 'heard', [channel, args, event.ports.length]);
  const [port] = event.ports;
  if (port) {
    port.onmessage = ({ data }) => ipc.send(false, 'port heard', data);
    port.postMessage('from the preload');
  }
};
ipc.on('channel message', hear('channel message'));
ipc.on('port message', hear('port message'));
