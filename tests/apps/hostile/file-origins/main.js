// A file page of the application frames another file and an empty frame of its own. Each file
// document's origin is its own: without the page's setting for it, the page cannot read the other
// file's document, while its own scripts, styles and empty frame work as ever; with the setting,
// files of the page read each other. Prints what the page saw in each case, then quits.
const path = require('path');
const { app } = require('brindlex');
const { WebContents } = require('brindlex').webContents;

const giveUp = setTimeout(() => {
  console.log('gave up');
  process.exit(1);
}, 20000);

function run(name, options) {
  return new Promise((resolve) => {
    const contents = new WebContents({ show: false, ...options });
    contents.on('console-message', (event, level, message) => console.log(`${name}: ${message}`));
    contents.on('did-finish-load', () => resolve(contents));
    contents.loadURL(`file://${path.join(__dirname, 'own.html')}`);
  });
}

app.whenReady().then(async () => {
  const kept = [];
  kept.push(await run('by default', {}));
  kept.push(await run('files reading files', { fileAccessFromFiles: true }));
  clearTimeout(giveUp);
  app.quit();
});
