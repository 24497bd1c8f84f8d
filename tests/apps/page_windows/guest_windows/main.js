// A guest page shown in a frame of a page window opens a window on the user's act: the guest's
// contents object hands the new page over, the main script gives it a window of its own, and
// the new page loads and shows there. The guest's embedder does not hear of it.
const path = require('path');
const { app, BrowserWindow } = require('brindlex');
const { WebContents } = require('brindlex').webContents;

require('../../windows/common/give_up')(app);

// Every contents object stays referenced while the app runs.
const kept = [];
// The guest's and the new window's reports, which may come in either order.
const reports = {};
function report(from, line) {
  reports[from] = line;
  if (!reports.guest || !reports.child)
    return;
  console.log(reports.guest);
  console.log(reports.child);
  app.quit();
}

app.whenReady().then(async () => {
  const win = new BrowserWindow({ width: 500, height: 400 });
  await win.webContents.loadURL(
      'data:text/html,<title>host</title><iframe src="about:blank"></iframe>');
  win.webContents.on('did-create-window', () => console.log('the embedder was asked (wrong)'));
  const guest = new WebContents({ type: 'webview', embedder: win.webContents });
  kept.push(guest);
  guest.on('did-attach', () => console.log('guest: attached'));
  guest.on('console-message', (event, level, message) => report('guest', `guest: ${message}`));
  guest.on('did-create-window', (event, child, disposition, gesture, x, y, width, height, url,
                                 name) => {
    kept.push(child);
    console.log(`guest's new page: ${child.getType()} ${disposition} ${width}x${height} ` +
                `${path.basename(url)} "${name}"`);
    const childWindow = new BrowserWindow({ webContents: child, width, height });
    child.on('console-message', (event, level, message) => {
      report('child', `new window: ${message}; shows the page ` +
             `${childWindow.webContents === child}, visible ${childWindow.isVisible()}, opener is ` +
             `the guest ${child.opener === guest.mainFrame}, windows ` +
             `${BrowserWindow.getAllWindows().length}`);
    });
  });
  guest.attachToIframe(win.webContents, win.webContents.mainFrame.frames[0].routingId);
  await guest.loadURL('file://' + path.join(__dirname, 'guest.html'));
  // As the user's act in the guest.
  guest.mainFrame.executeJavaScript('openChild()', true);
});
