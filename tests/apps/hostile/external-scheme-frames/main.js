// A page whose frames start at schemes only other programs handle (mailto:, one nobody knows)
// still finishes loading: the frames keep their initial empty documents. Prints what the page saw,
// then quits.
const path = require('path');
const { app } = require('brindlex');
const { WebContents } = require('brindlex').webContents;

const giveUp = setTimeout(() => {
  console.log('gave up: the page never finished loading');
  process.exit(1);
}, 20000);

app.whenReady().then(() => {
  const contents = new WebContents({ show: false });
  contents.on('console-message', (event, level, message) => console.log(message));
  contents.on('did-finish-load', () => {
    clearTimeout(giveUp);
    console.log('finished');
    app.quit();
  });
  contents.loadURL(`file://${path.join(__dirname, 'page.html')}`);
});
