// Echoes what its parent sends; answers through a port it is given; then exits with 3.
const parent = process._linkedBinding('brindlex_utility_parent_port').getParentChannel();

console.log(`argv ${JSON.stringify(process.argv.slice(1))}, program ${process.argv[0] === process.execPath}`);
console.log(`type ${process.type}, word ${process.env.EXCHANGE_WORD}, cwd ${require('path').basename(process.cwd())}`);

parent.on('message', ({ data, ports }) => {
  if (data.kind === 'port') {
    ports[0].postMessage('through the port');
    try {
      parent.postMessage(Symbol('no'));
    } catch (error) {
      parent.postMessage({ threw: error.message });
    }
    setTimeout(() => process.exit(3), 50);
    return;
  }
  parent.postMessage(data);
});
parent.start();
