// Answers the page on the port the main process gives it.
const parent = process._linkedBinding('brindlex_utility_parent_port').getParentChannel();
parent.on('message', ({ ports: [port] }) => {
  port.on('message', ({ data }) => port.postMessage(`utility got ${data}`));
  port.start();
});
parent.start();
