// An invoke the main script never answers is still waiting when the renderer ends.
const { ipc } = require('brindlex');
ipc.invoke(false, 'never answered', 1).then(() => ipc.send(false, 'answered', 0));
ipc.send(false, 'waiting', 0);
