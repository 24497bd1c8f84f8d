// A page clicks a link: the first time the application prevents will-navigate and the page stays;
// the second time it lets the navigation go and the page arrives. The application's own load in
// between is not the page's navigation: no listener hears of it.
const path = require('path');
const { app } = process._linkedBinding('brindlex_application');
const { WebContents } = process._linkedBinding('brindlex_web_contents');

const base = path.basename;

app.whenReady().then(() => {
  const contents = new WebContents({ show: false });
  let round = 0;
  contents.on('will-frame-navigate', (event) => {
    console.log(`will-frame-navigate ${base(event.url)} main=${event.isMainFrame}`);
  });
  contents.on('will-navigate', (event, url) => {
    console.log(`will-navigate ${base(url)}`);
    if (round !== 0 || !url.endsWith('b.html'))
      return;
    event.preventDefault();
    round = 1;
    // The prevented navigation ends at once: a moment later the page is where it was.
    setTimeout(() => {
      console.log(`still at ${base(contents.getURL())}`);
      contents.loadURL('file://' + path.join(__dirname, 'a.html') + '#second');
    }, 100);
  });
  contents.on('did-stop-loading', () => {
    if (!base(contents.getURL()).startsWith('b.html'))
      return;
    console.log(`arrived at ${base(contents.getURL())}`);
    app.quit();
  });
  contents.loadURL('file://' + path.join(__dirname, 'a.html'));
});
