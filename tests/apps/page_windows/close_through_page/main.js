// A page window shows its page and closes through the page: a close request that the page's
// before-unload handler answers with "stay" keeps the window (and says so), the same request
// answered with "leave" closes it once the page has gone. The page's title becomes the window's
// unless a listener prevents it.
const path = require('path');
const { app, BaseWindow, BrowserWindow } = require('brindlex');

require('../../windows/common/give_up')(app);

app.on('window-all-closed', () => {
  console.log('window-all-closed');
  app.quit();
});

app.whenReady().then(() => {
  const preferences = { backgroundThrottling: false };
  const win = new BrowserWindow({ width: 320, height: 240, show: false,
                                  webPreferences: preferences });
  const contents = win.webContents;
  console.log(`a page window is a window: ${win instanceof BaseWindow}, ` +
              `listed: ${BaseWindow.getAllWindows().includes(win)}, ` +
              `found by id: ${BrowserWindow.fromId(win.id) === win}, ` +
              `content view shows the same page: ${win.getContentView().webContents === contents}`);

  // The page's first title is kept from the window; the later ones reach it. (A document's
  // title may also come as its file name in between, which is not the point here.)
  win.on('page-title-updated', (event, title, explicit) => {
    if (title === 'Asks to stay')
      event.preventDefault();
    if (!explicit)
      return;
    console.log(`title "${title}" explicit ${explicit}, kept from the window ` +
                `${event.defaultPrevented}`);
  });

  let answer = 'stay';
  contents.on('will-prevent-unload', (event) => {
    console.log(`the page asks to stay; the user answers ${answer}`);
    if (answer === 'leave')
      event.preventDefault();
  });
  win.on('close', () => console.log(`close (${answer})`));
  win.on('closed', () => console.log(`closed; contents destroyed: ${contents.isDestroyed()}`));

  contents.on('did-finish-load', () => {
    setTimeout(() => {
      console.log(`window title: "${win.getTitle()}"`);
      win.close();
      // The page stays: the window is still open a while later.
      setTimeout(() => {
        console.log(`after "stay": open ${!win.isDestroyed()}, ` +
                    `windows ${BaseWindow.getAllWindows().length}`);
        answer = 'leave';
        win.close();
      }, 300);
    }, 100);
  });
  win.loadFile(path.join(__dirname, 'page.html'));
});
