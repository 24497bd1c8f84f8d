// Saves its page: a relative path and an unknown save type are refused; an absolute path gets
// the page's HTML. Prints one line per outcome; then the application quits.
const fs = require('fs');
const os = require('os');
const path = require('path');
const { app } = process._linkedBinding('brindlex_application');
const { WebContents } = process._linkedBinding('brindlex_web_contents');

const print = (line) => console.log(line);

app.whenReady().then(() => {
  const contents = new WebContents({ show: false });
  contents.once('did-finish-load', async () => {
    await contents.savePage('saved.html', 'htmlonly')
        .catch((error) => print(`relative: ${error.message}`));
    try {
      contents.savePage(path.join(os.tmpdir(), 'x.html'), 'PDF');
    } catch (error) {
      print(`${error.name}: ${error.message}`);
    }
    const target = path.join(process.cwd(), 'saved.html');
    await contents.savePage(target, 'HTMLOnly');
    print(`saved ${fs.readFileSync(target, 'utf8').includes('kept')}`);
    app.quit();
  });
  contents.loadURL('file://' + path.join(__dirname, 'page.html'));
});
