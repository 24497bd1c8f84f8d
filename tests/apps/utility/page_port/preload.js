const { ipc } = require('brindlex');
ipc.on('port', ({ ports: [port] }) => {
  port.onmessage = (event) => ipc.send(false, 'page heard', event.data);
  port.postMessage('hello from the page');
});
