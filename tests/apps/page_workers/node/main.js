// The nodeIntegrationInWorker setting: a page's file: worker reads a file of the application with
// Node's fs and requires a module beside it, where a page without the setting (Node in the page
// or not) gives its worker neither require nor process. Each page answers its worker's lines.
const path = require('path');
const { app } = process._linkedBinding('brindlex_application');
const { giveUpAfter, runPageCases } = require('../harness.js');

const stopClock = giveUpAfter(30000);
const page = 'file://' + path.join(__dirname, 'page.html');

const pages = [
  ['with the setting', { nodeIntegrationInWorker: true }],
  ['without it', {}],
  ['with Node in the page only', { nodeIntegration: true }],
];

app.whenReady().then(async () => {
  for (const [name, settings] of pages) {
    for (const line of await runPageCases(page, settings))
      console.log(`${name}: ${line}`);
  }
  stopClock();
  app.quit();
});
