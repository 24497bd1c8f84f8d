// Pages with and without Node: one whose application gives it Node reads a file with fs and its
// process' versions; one without sees neither require nor process. Prints each title and quits.
const path = require('path');
const { app, webContents } = require('brindlex');

const cases = [
  { name: 'with node', nodeIntegration: true },
  { name: 'without', nodeIntegration: false },
  { name: 'default' },
];

function run({ name, ...settings }) {
  return new Promise((resolve) => {
    const contents = new webContents.WebContents({ show: false, ...settings });
    contents.on('console-message', (event, level, message) => console.log(`${name} console ${message}`));
    contents.on('did-finish-load', () => {
      console.log(`${name}: ${contents.getTitle()}`);
      resolve();
    });
    contents.loadURL('file://' + path.join(__dirname, 'page.html'));
  });
}

app.whenReady().then(async () => {
  for (const testCase of cases)
    await run(testCase);
  app.quit();
});
