// Run several times in one home, with the run's name as the last argument: a page of a session
// kept on disk and one of an in-memory session say what their storage held and leave the run's
// mark; a second load of the same page sees its session storage too, and a data: page has none. With "clear" as the run,
// the kept session's local storage is cleared first; with "damage", its database file is
// overwritten with what is no database. Then quits.
const fs = require('fs');
const path = require('path');
const url = require('url');
const { app, session, webContents } = require('brindlex');

const giveUp = setTimeout(() => {
  console.log('gave up');
  process.exit(1);
}, 20000);
const run = process.argv[process.argv.length - 1];
const pageUrl = `${url.pathToFileURL(path.join(__dirname, 'page.html'))}?run=${run}`;

function load(page) {
  return new Promise((resolve) => {
    page.once('console-message', (event, level, message) => resolve(message));
    page.loadURL(pageUrl);
  });
}

async function main() {
  const kept = session.fromPartition('persist:kept');
  if (run === 'clear')
    await kept.clearStorageData({ storages: ['localstorage'] });
  const database = path.join(kept.storagePath, 'Local Storage', 'localstorage.db');
  if (run === 'damage')
    fs.writeFileSync(database, 'not a database, but more than a header of one: '.repeat(20));
  for (const [name, chosen] of [['kept', kept], ['scratch', session.fromPartition('scratch')]]) {
    const page = new webContents.WebContents({ show: false, session: chosen });
    console.log(`${name}: ${await load(page)}`);
    console.log(`${name} again: ${await load(page)}`);
  }
  // A page whose URL has no origin has no storage: reading it throws.
  const dataPage = new webContents.WebContents({ show: false });
  console.log(`data page: ${await new Promise((resolve) => {
    dataPage.once('console-message', (event, level, message) => resolve(message));
    dataPage.loadURL('data:text/html,<script>try { localStorage; console.log("read") } ' +
                     'catch (error) { console.log(error.name) }</script>');
  })}`);
  kept.flushStorageData();
  if (run === 'damage')
    console.log(`the damaged database went aside: ${fs.existsSync(`${database}.bad`)}`);
  clearTimeout(giveUp);
  app.quit();
}

app.whenReady().then(main).catch((error) => {
  console.log(`failed: ${error.stack}`);
  process.exit(1);
});
