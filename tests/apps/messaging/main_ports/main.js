// Message ports inside the main process: queued until start, in order, transferred once, closed
// on both ends. Prints one line per thing it heard, then ends.
const { newChannel } = process._linkedBinding('brindlex_message_port');

const a = newChannel();
const b = newChannel();
const lines = [];
const done = () => {
  console.log(lines.join('\n'));
  process.exit(0);
};

b.port2.on('message', ({ data }) => lines.push(`b2 heard ${JSON.stringify(data)}`));
b.port2.on('close', () => {
  lines.push('b2 closed');
  done();
});
b.port2.start();

a.port2.on('message', ({ data, ports }) => {
  lines.push(`a2 heard ${JSON.stringify(data)} with ${ports.length} port(s)`);
  if (ports.length) {
    const [moved] = ports;
    moved.postMessage('through the moved port');
    setTimeout(() => moved.close(), 20);
  }
});

// Sent before a2 starts: they wait, then arrive in order.
a.port1.postMessage(1);
a.port1.postMessage({ two: [2] });
try {
  a.port1.postMessage('refused', [b.port1, b.port1]);
} catch (e) {
  lines.push(`refused: ${e.message}`);
}
a.port1.postMessage('take this', [b.port1]);
b.port1.postMessage('ignored: b1 was transferred');
setTimeout(() => a.port2.start(), 20);
