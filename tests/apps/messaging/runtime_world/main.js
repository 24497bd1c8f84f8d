// Where the main process's messages land, by the page's isolation setting. The same listener
// runs in the page's own world (its script) and, through the test module, in the runtime's world
// (999). Where the runtime's hook is missing, the listener puts a look-alike on the global, which
// must never hear anything. An isolated page must hear a channel message and a port message in
// world 999 only, and answer from there; a plain page in its own world only. Prints what each
// world and the main process heard; then quits.
const fs = require('fs');
const path = require('path');
const { app } = process._linkedBinding('brindlex_application');
const { WebContents } = process._linkedBinding('brindlex_web_contents');
const { newChannel } = process._linkedBinding('brindlex_message_port');
const { executeInWorld } = process._linkedBinding('brindlex_world_testing');

const kRuntimeWorld = 999;

const listener = (world) => `
  globalThis.heardHere = [];
  globalThis.hook = typeof brindlexIpc === 'object' ? 'the hook' : 'no hook';
  if (typeof brindlexIpc !== 'object') globalThis.brindlexIpc = { lookAlike: true };
  brindlexIpc.onMessage = (internal, channel, ports, args) => {
    heardHere.push(channel);
    if (brindlexIpc.lookAlike) return;
    brindlexIpc.ipc.send(false, 'heard', [channel, args, ports.length]);
    if (ports.length) {
      ports[0].onmessage = ({ data }) => brindlexIpc.ipc.send(false, 'port heard', data);
      ports[0].postMessage('from world ${world}');
    }
  };
  hook;`;
// The page is a file, as the application's own pages are (only those get the hook), written to the
// run's working folder.
const pageFile = path.join(process.cwd(), 'runtime-world.html');
fs.writeFileSync(pageFile, `<title>-</title><script>${listener(0)}</script>`);
const page = 'file://' + pageFile;

function loaded(contents) {
  return new Promise((resolve) => contents.once('did-finish-load', resolve));
}

async function run(name, contents) {
  const frame = contents.mainFrame;
  await executeInWorld(frame, kRuntimeWorld, listener(kRuntimeWorld));
  console.log(`${name}: world ${kRuntimeWorld} has ${await executeInWorld(frame, kRuntimeWorld, 'hook')}, ` +
              `the page's world has ${await executeInWorld(frame, 0, 'hook')}`);
  const heard = [];
  const allHeard = new Promise((resolve) => {
    contents.on('page-message', (event, internal, channel, args) => {
      heard.push(`${channel} ${JSON.stringify(args)}`);
      if (heard.length === 3)
        resolve();
    });
  });
  let portHeard = 'nothing';
  const { port1, port2 } = newChannel();
  port1.on('message', ({ data }) => {
    portHeard = JSON.stringify(data);
    port1.postMessage('back');
  });
  port1.start();
  frame._send(false, 'channel message', { n: 1 });
  frame._postMessage('port message', 'body', [port2]);
  await allHeard;
  console.log(`${name}: main process heard ${heard.join(' | ')}; its port heard ${portHeard}`);
  console.log(`${name}: world ${kRuntimeWorld} heard ${await executeInWorld(frame, kRuntimeWorld, 'JSON.stringify(heardHere)')}, ` +
              `the page's world heard ${await executeInWorld(frame, 0, 'JSON.stringify(heardHere)')}`);
  port1.close();
}

app.whenReady().then(async () => {
  const isolated = new WebContents({ show: false, contextIsolation: true });
  const plain = new WebContents({ show: false });
  const both = Promise.all([loaded(isolated), loaded(plain)]);
  isolated.loadURL(page);
  plain.loadURL(page);
  await both;
  await run('isolated', isolated);
  await run('plain', plain);
  app.quit();
});
