const { ipc } = require('brindlex');
const heard = (channel) => (event, ...args) => {
  ipc.send(false, 'page heard', [channel, event.ports.length, args]);
  for (const port of event.ports) port.close();
};
ipc.on('to-page', heard('to-page'));
ipc.on('ported', heard('ported'));
ipc.send(false, 'hello', { n: 1, list: [1, 'two'] });
ipc.invoke(false, 'double', 21).then((value) => ipc.send(false, 'invoked', value));
ipc.send(false, 'synced', ipc.sendSync(false, 'sync', 'ping'));
ipc.send(false, 'sync without listener', ipc.sendSync(false, 'unheard', 0));
try {
  ipc.send(false, 'uncloneable', () => 1);
} catch (e) {
  ipc.send(false, 'page caught', e.message);
}
ipc.sendToHost('to-embedder', 'up');
