const { ipc } = require('brindlex');
ipc.on('port', ({ ports: [port] }) => {
  port.onmessage = ({ data }) => {
    ipc.send(false, 'receiver', JSON.stringify(data));
    if (data === 'last') port.close();
  };
});
