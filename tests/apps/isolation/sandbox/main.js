// A page's renderer under the sandbox, probed from the page with the raw system calls of a
// compromised renderer (the engine's probe, live behind its testing switch): a sandboxed page
// cannot open /etc/passwd; a page with Node runs unsandboxed and can; a sandboxed renderer that
// asks for a network socket is ended by the filter, reported as killed, and its page then loads
// again in a new renderer. The process metrics list each page's renderer with its sandboxed state
// (a confined process's integrity level is untrusted). With the sandbox switched off, every page
// can open the file and the socket.
const path = require('path');
const { app, webContents } = require('brindlex');

const page = 'file://' + path.join(__dirname, 'page.html');

function metricsOf(contents) {
  const record = app.getAppMetrics().find((entry) => entry.pid === contents.getOSProcessId());
  if (!record)
    return 'not in the metrics';
  return `${record.type} sandboxed ${record.sandboxed}` +
         (record.sandboxed ? ` ${record.integrityLevel}` : '');
}
const cases = [
  { name: 'sandboxed' },
  { name: 'node', nodeIntegration: true },
  { name: 'sandbox forced', nodeIntegration: true, sandbox: true },
  { name: 'connect', search: '?ask=connect' },
];

function run({ name, search = '', ...settings }) {
  return new Promise((settle) => {
    // Pages of one site share a renderer: a case that is done hears no more of it.
    let done = false;
    const resolve = () => { done = true; settle(); };
    const print = (line) => { if (!done) console.log(`${name}: ${line}`); };
    const contents = new webContents.WebContents({ show: false, ...settings });
    let gone = false;
    contents.on('did-finish-load', () => {
      print(`${gone ? 'loaded again, ' : ''}${contents.getTitle()} (${metricsOf(contents)})`);
      resolve();
    });
    contents.on('render-process-gone', (event, details) => {
      print(`renderer gone (${details.reason})`);
      gone = true;
      contents.loadURL(page);
    });
    contents.on('did-fail-load', (event, code, description) => {
      print(`load failed ${code} ${description}`);
      resolve();
    });
    contents.loadURL(page + search);
  });
}

app.whenReady().then(async () => {
  for (const testCase of cases)
    await run(testCase);
  app.quit();
});
