const { ipc } = require('brindlex');
ipc.on('port', ({ ports: [port] }) => {
  port.onmessage = ({ data }) => {
    ipc.send(false, 'heard', data);
    if (data === 'last') port.close();
  };
  port.start();
});
