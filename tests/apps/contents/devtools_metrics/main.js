// DevTools of a page opens, closes and toggles with its events (not for a page whose devTools
// setting is false); the process metrics list the page's renderer while it runs and drop it once
// it has ended.
const { app } = require('brindlex');
const { WebContents } = require('brindlex').webContents;

const settle = () => new Promise((resolve) => setTimeout(resolve, 100));
const rendererListed = (pid) =>
  app.getAppMetrics().some((record) => record.type === 'Tab' && record.pid === pid);

app.whenReady().then(async () => {
  const contents = new WebContents({ show: false });
  for (const event of ['devtools-opened', 'devtools-closed', 'devtools-focused'])
    contents.on(event, () => console.log(`  ${event}`));
  await contents.loadURL('data:text/html,<title>inspected</title>');

  for (const [label, call] of [
    ['open', () => contents.openDevTools({ title: 'Inspector', activate: false })],
    ['open again', () => contents.openDevTools()],
    ['close', () => contents.closeDevTools()],
    ['close again', () => contents.closeDevTools()],
    ['toggle', () => contents.toggleDevTools()],
    ['toggle back', () => contents.toggleDevTools()],
    ['inspect element', () => contents.inspectElement(10, 20)],
  ]) {
    console.log(label);
    call();
    await settle();
    console.log(`  opened ${contents.isDevToolsOpened()} title "${contents.getDevToolsTitle()}"`);
  }
  contents.setDevToolsTitle('Renamed');
  console.log('title set:', contents.getDevToolsTitle());
  contents.closeDevTools();

  const closed = new WebContents({ show: false, devTools: false });
  closed.on('devtools-opened', () => console.log('  devtools-opened (not expected)'));
  closed.openDevTools();
  closed.toggleDevTools();
  closed.inspectElement(0, 0);
  await settle();
  console.log('devTools false:', closed.isDevToolsOpened());

  // The process metrics.
  const pid = contents.getOSProcessId();
  console.log('renderer listed:', rendererListed(pid));
  const gone = new Promise((resolve) => contents.once('render-process-gone', resolve));
  contents.forcefullyCrashRenderer();
  await gone;
  await settle();
  console.log('after the crash: crashed', contents.isCrashed(), 'listed', rendererListed(pid));
  app.quit();
});
