// A page's file input in a page window opens the platform's file dialog, owned by the window,
// and gets the file the user chose; with no answer left the user cancels. The same page outside
// any window has nowhere to show a dialog: its chooser is cancelled without one.
const path = require('path');
const { app, BrowserWindow, webContents } = require('brindlex');
const dialogs = process._linkedBinding('brindlex_dialog_testing');

require('../../windows/common/give_up')(app);

const page = 'file://' + path.join(__dirname, 'page.html');

function pageSays(contents, who, done) {
  contents.on('console-message', (event, level, message) => {
    console.log(`${who}: ${message}`);
    if (message === 'cancelled')
      done();
  });
}

app.whenReady().then(() => {
  dialogs.answerFileDialogs([{ filePaths: [path.join(__dirname, 'chosen.txt')] }]);
  const win = new BrowserWindow({ show: false });
  pageSays(win.webContents, 'in a window', () => {
    const shown = dialogs.shownDialogs().map((dialog) => `${dialog.kind} owned ${dialog.owned}`);
    console.log(`dialogs: ${shown.join(', ')}`);
    const alone = new webContents.WebContents({ show: false });
    pageSays(alone, 'without a window', () => {
      console.log(`dialogs still: ${dialogs.shownDialogs().length}`);
      app.quit();
    });
    alone.loadURL(page);
  });
  win.loadURL(page);
});
