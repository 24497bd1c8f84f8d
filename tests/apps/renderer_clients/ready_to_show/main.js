// The contents object hears each document's first layout with content as ready-to-show, once per
// document, before the document has loaded; a document with nothing in its body has none.
const { app, webContents } = require('brindlex');

const pages = [
  'data:text/html,<title>one</title><p>first</p>',
  'data:text/html,<title>two</title><p>second</p>',
  'data:text/html,<title>empty</title><body></body>',
];

app.whenReady().then(() => {
  const contents = new webContents.WebContents({ show: false });
  let readyCount = 0;
  contents.on('ready-to-show', () => ++readyCount);
  let loaded = 0;
  contents.on('did-finish-load', () => {
    console.log(`${contents.getTitle()}: ready-to-show ${readyCount}`);
    readyCount = 0;
    if (++loaded < pages.length)
      contents.loadURL(pages[loaded]);
    else
      app.quit();
  });
  contents.loadURL(pages[0]);
});
