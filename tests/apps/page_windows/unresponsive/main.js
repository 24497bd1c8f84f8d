// A page whose thread is busy for a while makes its window report it unresponsive, and responsive
// once it answers again; the hang monitor is made impatient through the test module.
const path = require('path');
const { app, BrowserWindow } = require('brindlex');
const testing = process._linkedBinding('brindlex_page_window_testing');

require('../../windows/common/give_up')(app);

// A machine starved of processor time can starve the main process's probe of the page until the
// page answers again: the page is then kept busy once more, a few times at most.
const kTries = 3;

app.whenReady().then(() => {
  const win = new BrowserWindow({ show: false, webPreferences: { backgroundThrottling: false } });
  testing.setHangTimeout(win.webContents.id, 300);
  try {
    testing.setHangTimeout(-1, 300);
  } catch (error) {
    console.log(`an unknown page: ${error.name}: ${error.message}`);
  }
  let tries = 1;
  let unresponsive = false;
  let done = false;
  // A probe that times out on a loaded machine can report the page again while the app quits.
  win.on('unresponsive', () => {
    if (done || unresponsive)
      return;
    unresponsive = true;
    console.log('window: unresponsive');
  });
  win.on('responsive', () => {
    if (done)
      return;
    if (!unresponsive && tries < kTries) {
      ++tries;
      win.webContents.executeJavaScript('setTimeout(() => busy(4000), 50)');
      return;
    }
    done = true;
    console.log('window: responsive');
    app.quit();
  });
  win.loadFile(path.join(__dirname, 'page.html'));
});
