// Starts a utility script and talks to it: messages both ways (one before it runs, an image, a
// value that cannot be cloned), a port it answers through, its arguments, environment and working
// folder read back from its standard output; then it exits with 3. Prints what it heard, in order,
// then ends.
const path = require('path');
const { start } = process._linkedBinding('brindlex_utility_process');
const { newChannel } = process._linkedBinding('brindlex_message_port');
const { imageModule } = process._linkedBinding('brindlex_image');

// The main process must outlive its child's messages whatever its loop does meanwhile.
const keepAlive = setInterval(() => {}, 1000);
const lines = [];
const print = (line) => lines.push(line);

const child = start({
  scriptPath: path.join(__dirname, 'child.js'),
  args: ['first', 'second'],
  options: {
    serviceName: 'Exchange',
    env: { ...process.env, EXCHANGE_WORD: 'ribbon' },
    cwd: __dirname,
    stdio: ['ignore', 'pipe', 'inherit'],
  },
});
print(`pid before spawn: ${child.pid}`);

// Sent before the child runs: it waits in the channel.
child.postMessage({ kind: 'early', list: [1, 'two'] });
try {
  child.postMessage(() => {});
} catch (error) {
  print(`uncloneable: ${error.message}`);
}

let output = '';
child.on('spawn', () => {
  print(`spawn with pid ${child.pid > 0}`);
  child.stdout.setEncoding('utf8');
  child.stdout.on('data', (text) => (output += text));
  child.stdout.on('end', finish);
});

const { port1, port2 } = newChannel();
// Heard on other channels than the child's own messages: printed at the end, in a fixed place.
let portHeard;
port1.on('message', ({ data }) => {
  portHeard = data;
  port1.close();
});
port1.start();

child.on('message', (value) => {
  if (value.kind === 'early') {
    print(`echo: ${JSON.stringify(value.list)}`);
    const pixels = Buffer.alloc(2 * 3 * 4, 0x7f);
    child.postMessage({ kind: 'image', image: imageModule.createFromPixels(pixels, { width: 2, height: 3 }) });
  } else if (value.kind === 'image') {
    const size = value.image.getSize();
    print(`image back: ${size.width}x${size.height}`);
    child.postMessage({ kind: 'port' }, [port2]);
  } else {
    print(`child says: ${JSON.stringify(value)}`);
  }
});

let exitCode;
child.on('exit', (code) => {
  exitCode = code;
  finish();
});

let pending = 2;
function finish() {
  if (--pending > 0) return;
  print(`port heard: ${portHeard}`);
  print(`exit ${exitCode}`);
  print(`child printed: ${output.trim().split('\n').join(' | ')}`);
  print(`pid after exit kept: ${child.pid > 0}; kill after exit: ${child.kill()}`);
  console.log(lines.join('\n'));
  clearInterval(keepAlive);
  process.exit(0);
}
