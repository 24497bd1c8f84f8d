// What a contents object adds to its page and tells of it: style sheets added and taken away
// again (the page's computed style follows), text inserted in place of the focused field's
// selection (from the main script and from the preload's frame module), the window that shows the
// page, the preferences it was given and its preload, file drags and their refusals, and the
// worker inspection members on a page without workers.
const path = require('path');
const { app, BrowserWindow } = require('brindlex');
const { imageModule } = process._linkedBinding('brindlex_image');
const { WebContents } = require('brindlex').webContents;

require('../../windows/common/give_up')(app);

const errorOf = (call) => {
  try {
    call();
    return 'none';
  } catch (error) {
    return `${error.name}: ${error.message}`;
  }
};

app.whenReady().then(async () => {
  const preload = path.join(__dirname, 'preload.js');
  const win = new BrowserWindow({ show: false, webPreferences: { preload, contextIsolation: true, zoomFactor: 1 } });
  const contents = win.webContents;
  const inserted = new Promise((resolve) => contents.on('page-message', (event, internal, channel, args) => {
    if (channel === 'inserted') resolve(args[0]);
  }));
  await contents.loadURL('file://' + path.join(__dirname, 'page.html'));
  console.log(`preload inserted: ${JSON.stringify(await inserted)}`);
  const page = (code) => contents.executeJavaScript(code);
  const color = () => page('getComputedStyle(document.body).color');

  const author = await contents.insertCSS('body { color: rgb(1, 2, 3) }');
  console.log(`author sheet: key ${typeof author} ${author.length > 0} color ${await color()}`);
  const user = await contents.insertCSS('body { color: rgb(4, 5, 6) }', { cssOrigin: 'user' });
  console.log(`user sheet under the author's: ${user !== author} color ${await color()}`);
  await contents.removeInsertedCSS(author);
  console.log(`author sheet removed: color ${await color()}`);
  await contents.removeInsertedCSS(user);
  console.log(`both removed: color ${JSON.stringify(await color())}`);
  console.log(`insertCSS(5): ${errorOf(() => contents.insertCSS(5))}`);

  await contents.insertText('main ');
  console.log(`main inserted: ${JSON.stringify(await page('document.getElementById("field").value'))}`);
  console.log(`insertText(): ${errorOf(() => contents.insertText())}`);

  const alone = new WebContents({ show: false });
  console.log(`owner window: ${contents.getOwnerBrowserWindow() === win} alone ${alone.getOwnerBrowserWindow()}`);
  const preferences = contents.getLastWebPreferences();
  console.log(`last preferences: preload ${preferences.preload === preload} zoomFactor ${preferences.zoomFactor} ` +
              `contextIsolation ${preferences.contextIsolation}`);
  console.log(`preload paths: ${JSON.stringify(contents._getPreloadPaths().map((file) => path.basename(file)))} ` +
              `alone ${JSON.stringify(alone._getPreloadPaths())}`);

  const icon = imageModule.createFromPixels(Buffer.alloc(4 * 4 * 4, 255), { width: 4, height: 4 });
  const drags = [
    ['one file', { file: __filename, icon }],
    ['files', { files: [__filename, preload], icon }],
    ['no icon', { file: __filename }],
    ['no file', { icon }],
    ['an empty icon', { file: __filename, icon: imageModule.createBlank() }],
    ['not an object', 'item'],
  ];
  for (const [name, item] of drags)
    console.log(`startDrag ${name}: ${errorOf(() => contents.startDrag(item))}`);

  contents.inspectServiceWorker();
  contents.inspectSharedWorker();
  contents.inspectSharedWorkerById('no such worker');
  console.log(`workers: ${JSON.stringify(contents.getAllSharedWorkers())} DevTools ${contents.isDevToolsOpened()}`);
  console.log(`inspectSharedWorkerById(): ${errorOf(() => contents.inspectSharedWorkerById())}`);
  alone.destroy();
  app.quit();
});
