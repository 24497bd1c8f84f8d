// A page window's page: a captured image of a one-colour page has that colour; keys typed with
// sendInputEvent go into the focused input and mouse clicks reach click listeners; focus; the
// renderer's process ids and memory figures.
const path = require('path');
const { app, BrowserWindow } = require('brindlex');

require('../../windows/common/give_up')(app);

const settle = () => new Promise((resolve) => setTimeout(resolve, 200));

app.whenReady().then(async () => {
  const win = new BrowserWindow({ width: 200, height: 100, show: false });
  const contents = win.webContents;
  contents.on('console-message', (event, level, message) => console.log(`page: ${message}`));
  await contents.loadURL('file://' + path.join(__dirname, 'page.html'));

  const [width, height] = win.getContentSize();
  const rects = [undefined, { x: 10, y: 10, width: 8, height: 4 },
                 { x: width - 5, y: 0, width: 10, height: 2 }, { x: 500, y: 500, width: 1, height: 1 }];
  for (const rect of rects) {
    const image = await contents.capturePage(rect);
    const size = image.getSize();
    const pixels = image.toPixels();
    const shown = rect ? `${size.width}x${size.height}` :
      `the content size ${size.width === width && size.height === height}`;
    // Blue, green, red, alpha.
    console.log(`capture ${JSON.stringify(rect || null)}: ${shown}, empty ${image.isEmpty()}, first pixel ` +
                `${[...pixels.subarray(0, 4)].join(',')} one colour ${pixels.every((byte, i) => byte === pixels[i % 4])}`);
  }
  const pending = contents.capturePage();
  console.log('being captured while the copy runs:', contents.isBeingCaptured());
  await pending;
  console.log('being captured after:', contents.isBeingCaptured());

  for (const keyCode of ['h', 'i', '!'])
    contents.sendInputEvent({ type: 'char', keyCode });
  await settle();
  contents.sendInputEvent({ type: 'mouseDown', x: 5, y: 6, button: 'left', clickCount: 1 });
  contents.sendInputEvent({ type: 'mouseUp', x: 5, y: 6, button: 'left', clickCount: 1 });
  await settle();
  for (const bad of [{ type: 'nonsense' }, 'keyDown', {}]) {
    try {
      contents.sendInputEvent(bad);
      console.log(`${JSON.stringify(bad)}: sent`);
    } catch (error) {
      console.log(`${JSON.stringify(bad)}: ${error.name}: ${error.message}`);
    }
  }
  console.log('typed value:', await contents.executeJavaScript('document.getElementById("field").value'));

  contents.focus();
  console.log('focused in a hidden window:', contents.isFocused());
  win.show();
  contents.focus();
  console.log('focused once shown:', contents.isFocused());

  console.log('process ids:', contents.getProcessId() > 0, contents.getOSProcessId() > 0,
              contents.getOSProcessId() === contents.mainFrame.osProcessId);
  const memory = await contents.getProcessMemoryInfo();
  console.log('memory:', Object.keys(memory).join(','), memory.residentSet > 0, memory.private > 0);
  // Heap snapshots that cannot be taken say why.
  const missing = path.join(__dirname, 'no-such-folder', 'page.heapsnapshot');
  await contents.takeHeapSnapshot(missing).then(
    () => console.log('snapshot into a missing folder: written'),
    (error) => console.log('snapshot into a missing folder:',
                           error.message.replace(missing, '<path>')));
  const unloaded = new (require('brindlex').webContents.WebContents)({ show: false });
  await unloaded.takeHeapSnapshot(path.join(require('os').tmpdir(), 'unloaded.heapsnapshot')).then(
    () => console.log('snapshot of a page never loaded: written'),
    (error) => console.log('snapshot of a page never loaded:', error.message));
  unloaded.destroy();
  win.destroy();
  app.quit();
});
