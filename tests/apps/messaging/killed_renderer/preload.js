const { ipc } = require('brindlex');
ipc.sendSync(false, 'block', 0);
ipc.send(false, 'never', 'the renderer was killed first');
