// An offscreen page in a page window paints frames of the window's content size; once its
// document is drawn, the frame's pixels are the colour of the page's body. Its frames are read
// by a capturer while hardware acceleration is on, and come from the software output when the
// application's argument is "software" (which turns acceleration off).
const path = require('path');
const { app, BrowserWindow } = require('brindlex');

require('../../windows/common/give_up')(app);

if (process.argv[2] === 'software')
  app.disableHardwareAcceleration();

app.whenReady().then(() => {
  const win = new BrowserWindow({ width: 64, height: 48, useContentSize: true,
                                  webPreferences: { offscreen: true } });
  const contents = win.webContents;
  console.log(`kind: ${contents.getType()}`);
  let loaded = false;
  contents.on('did-finish-load', () => { loaded = true; });
  contents.on('paint', (event, dirty, image) => {
    if (!loaded)
      return;
    const { width, height } = image.getSize();
    const bitmap = image.copyBitmap();
    const at = (x, y) => {
      const i = (y * width + x) * 4;
      // Blue, green, red, alpha in memory.
      return `rgba(${bitmap[i + 2]}, ${bitmap[i + 1]}, ${bitmap[i]}, ${bitmap[i + 3]})`;
    };
    if (at(0, 0) !== 'rgba(51, 102, 204, 255)')
      return;
    console.log(`frame ${width}x${height}: corner ${at(0, 0)}, middle ${at(32, 24)}, ` +
                `last ${at(width - 1, height - 1)}`);
    app.quit();
  });
  win.loadFile(path.join(__dirname, 'page.html'));
});
