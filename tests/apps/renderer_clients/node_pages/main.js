// Pages with and without Node: one whose application gives it Node reads a file with fs and its
// process' versions; one without sees neither require nor process, nor does a sandboxed one with
// the setting; a preload's require reaches Node's modules only where its page has Node; a sub-frame
// has Node only when its page's sub-frames setting gives it. The first page, sandboxed, leaves a
// renderer of the file: site that the pages with Node must not share. Prints each title and quits;
// a renderer that dies or a load that fails is printed as such and ends the wait as well.
const path = require('path');
const { app, webContents } = require('brindlex');

const preload = path.join(__dirname, 'preload', 'index.js');
const cases = [
  { name: 'default' },
  { name: 'with node', nodeIntegration: true },
  { name: 'without', nodeIntegration: false },
  { name: 'sandboxed with node', nodeIntegration: true, sandbox: true },
  { name: 'unsandboxed without node', sandbox: false },
  { name: 'preload with node', nodeIntegration: true, preload },
  { name: 'sandboxed preload', nodeIntegration: true, sandbox: true, preload },
  // A page whose sub-frame shows page.html, with Node there only by its sub-frames setting.
  { name: 'sub-frame with node', nodeIntegration: true, nodeInSubframes: true, file: 'framed.html' },
  { name: 'sub-frame without', nodeIntegration: true, file: 'framed.html' },
  // Its page ends its own renderer with the signal of a failed check, mid-load.
  { name: 'crashing', nodeIntegration: true, search: '?crash' },
];
function run({ name, file = 'page.html', search = '', ...settings }) {
  return new Promise((settle) => {
    // The pages share a renderer: a page that is done hears no more of it.
    let done = false;
    const resolve = () => { done = true; settle(); };
    const print = (line) => { if (!done) console.log(line); };
    const contents = new webContents.WebContents({ show: false, ...settings });
    contents.on('console-message', (event, level, message) => print(`${name} console ${message}`));
    contents.on('did-finish-load', () => {
      print(`${name}: ${contents.getTitle()}`);
      resolve();
    });
    contents.on('render-process-gone', (event, details) => {
      print(`${name}: renderer gone (${details.reason})`);
      resolve();
    });
    contents.on('did-fail-load', (event, code, description) => {
      print(`${name}: load failed ${code} ${description}`);
      resolve();
    });
    contents.loadURL('file://' + path.join(__dirname, file) + search);
  });
}

app.whenReady().then(async () => {
  for (const testCase of cases)
    await run(testCase);
  app.quit();
});
