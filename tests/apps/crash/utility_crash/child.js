// Says it is up, then waits to be killed by a fault signal.
const { utilityParentPort: { getParentChannel } } = require('brindlex');
getParentChannel().postMessage('ready');
setInterval(() => {}, 1000);
