// Where the main process's messages land, by the page's isolation setting: the preload's listeners
// run in the runtime's world (999) of an isolated page and in a plain page's own world. An
// isolated page must hear a channel message and a port message in world 999 only, and answer from
// there; a plain page in its own world only. Prints what each world and the main process heard;
// then quits.
const path = require('path');
const { app } = process._linkedBinding('brindlex_application');
const { WebContents } = process._linkedBinding('brindlex_web_contents');
const { newChannel } = process._linkedBinding('brindlex_message_port');
const { executeInWorld } = process._linkedBinding('brindlex_world_testing');

const kRuntimeWorld = 999;

// The world where the preload does not run gets what the preload leaves, as nothing.
const otherWorld = `
  globalThis.heardHere ??= [];
  globalThis.messaging ??= 'no messaging';`;
const page = 'file://' + path.join(__dirname, 'page.html');

function loaded(contents) {
  return new Promise((resolve) => contents.once('did-finish-load', resolve));
}

async function run(name, contents) {
  const frame = contents.mainFrame;
  await executeInWorld(frame, kRuntimeWorld, otherWorld);
  await executeInWorld(frame, 0, otherWorld);
  console.log(`${name}: world ${kRuntimeWorld} has ${await executeInWorld(frame, kRuntimeWorld, 'messaging')}, ` +
              `the page's world has ${await executeInWorld(frame, 0, 'messaging')}`);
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
  const preload = path.join(__dirname, 'preload.js');
  const isolated = new WebContents({ show: false, contextIsolation: true, preload });
  const plain = new WebContents({ show: false, preload });
  const both = Promise.all([loaded(isolated), loaded(plain)]);
  isolated.loadURL(page);
  plain.loadURL(page);
  await both;
  await run('isolated', isolated);
  await run('plain', plain);
  app.quit();
});
