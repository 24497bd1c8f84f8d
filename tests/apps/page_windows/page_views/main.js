// Two page views side by side in one window: each keeps the bounds it is given, follows the
// window's size by its auto-resize flags, shows its own page, and belongs to one window at a
// time; the window lists them topmost last.
const path = require('path');
const { app, BaseWindow, BrowserView, View } = require('brindlex');

require('../../windows/common/give_up')(app);

const text = (bounds) => `${bounds.x},${bounds.y} ${bounds.width}x${bounds.height}`;
function attempt(what, action) {
  try {
    action();
    console.log(`${what}: no error`);
  } catch (error) {
    console.log(`${what}: ${error.name}: ${error.message}`);
  }
}

attempt('a page view before ready', () => new BrowserView());

app.whenReady().then(async () => {
  const win = new BaseWindow({ width: 600, height: 400, show: false });
  const left = new BrowserView();
  const right = new BrowserView({ webPreferences: { backgroundThrottling: false } });
  console.log(`ids follow each other: ${right.webContents.id !== left.webContents.id}, ` +
              `kind ${left.webContents.getType()}`);
  left.setBounds({ x: 0, y: 0, width: 300, height: 400 });
  win.addBrowserView(left);
  win.addBrowserView(right);
  right.setBounds({ x: 300, y: 0, width: 300, height: 400 });
  win.addBrowserView(right);
  console.log(`left ${text(left.getBounds())}, right ${text(right.getBounds())}`);
  const names = () => win.getBrowserViews().map((view) => (view === left ? 'left' : 'right'));
  console.log(`listed: ${names()}`);
  attempt('the one page view', () => win.getBrowserView());
  win.setTopBrowserView(left);
  console.log(`left raised: ${names()}`);

  left.setAutoResize({ width: true, height: true });
  right.setAutoResize({ horizontal: true, vertical: false, height: true });
  win.setSize(800, 500);
  console.log(`after the resize: left ${text(left.getBounds())}, right ${text(right.getBounds())}`);

  const loaded = (view) => new Promise((resolve) => view.webContents.once('did-finish-load', resolve));
  const pages = Promise.all([loaded(left), loaded(right)]);
  left.webContents.loadURL('file://' + path.join(__dirname, 'page.html'));
  right.webContents.loadURL('file://' + path.join(__dirname, 'page.html') + '?right');
  await pages;
  console.log(`pages: ${left.webContents.getURL().endsWith('page.html')} ` +
              `${right.webContents.getURL().endsWith('?right')}`);

  const other = new BaseWindow({ show: false });
  other.addBrowserView(right);
  console.log(`moved to another window: here ${names()}, there ${other.getBrowserViews().length}`);
  attempt('raising a view of another window', () => win.setTopBrowserView(right));
  win.removeBrowserView(right);
  other.removeBrowserView(right);
  console.log(`removed: there ${other.getBrowserViews().length}, bounds kept ${text(right.getBounds())}`);

  attempt('auto-resize with a number', () => left.setAutoResize(5));
  attempt('bounds that are no rectangle', () => left.setBounds('wide'));
  attempt('adding a plain view as a page view', () => win.addBrowserView(new View()));
  win.setContentView(new View());
  console.log(`a new content view detaches the page views: ${win.getBrowserViews().length}`);
  app.quit();
});
