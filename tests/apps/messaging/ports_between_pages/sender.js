const { ipc } = require('brindlex');
ipc.on('port', ({ ports: [port] }) => {
  port.start();
  for (const value of ['one', { two: 2 }, [3], 'last'])
    port.postMessage(value);
  try {
    ipc.postMessage('twice', 0, [port, port]);
  } catch (e) {
    ipc.send(false, 'refused', e.message);
  }
  // Not refused, so not detached: it moves on to the main process, which hears the close.
  ipc.postMessage('moved', 'the port', [port]);
  port.postMessage('ignored: the port moved');
});
