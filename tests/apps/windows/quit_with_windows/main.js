// Quitting closes every window: a window that vetoes its close cancels the quit, and the next
// quit goes through (its before-quit comes again). A listener of window-all-closed keeps the app when the last window closes
// by itself, so that it decides: it opens one more window and quits with it open.
const { app } = process._linkedBinding('brindlex_application');
const { BaseWindow } = process._linkedBinding('brindlex_base_window');

require('../common/give_up')(app);

app.on('before-quit', () => console.log('before-quit'));
app.on('will-quit', () => console.log('will-quit'));
app.on('quit', () => {
  console.log(`quit with ${BaseWindow.getAllWindows().length} windows`);
});

let allClosed = 0;
app.on('window-all-closed', () => {
  console.log('window-all-closed');
  if (++allClosed > 1)
    return;
  // Still running: nothing quit on our behalf.
  setTimeout(() => {
    const last = new BaseWindow({ show: false });
    let vetoed = false;
    last.on('close', (event) => {
      if (vetoed)
        return;
      vetoed = true;
      console.log('last: close vetoed');
      event.preventDefault();
      setTimeout(() => app.quit(), 10);
    });
    last.on('closed', () => console.log('last: closed'));
    app.quit();
  }, 10);
});

app.whenReady().then(() => {
  const only = new BaseWindow({ show: false });
  only.on('closed', () => console.log('only: closed'));
  only.close();
  console.log(`after the close: ${BaseWindow.getAllWindows().length}`);
});
