const { ipc } = require('brindlex');
ipc.send(false, 'answered', ipc.sendSync(false, 'ping', 1));
