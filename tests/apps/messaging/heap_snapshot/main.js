// A heap snapshot of the page's renderer, into a file that the main process makes; then one into
// a folder that does not exist, which fails; then one that the renderer, busy and then killed,
// never answers.
const fs = require('fs');
const os = require('os');
const path = require('path');
const { app } = process._linkedBinding('brindlex_application');
const { WebContents } = process._linkedBinding('brindlex_web_contents');

const print = (line) => console.log(line);

app.whenReady().then(() => {
  const contents = new WebContents({ show: false });
  contents.on('did-finish-load', async () => {
    const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'snapshot-')), 'page.heapsnapshot');
    await contents.takeHeapSnapshot(file);
    const text = fs.readFileSync(file, 'utf8');
    const snapshot = JSON.parse(text);
    print(`snapshot has nodes ${snapshot.nodes.length > 0}, the marker ${text.includes('heap-snapshot-marker')}`);
    const unopenable = path.join(file, 'no', 'such', 'folder');
    try {
      await contents.takeHeapSnapshot(unopenable);
    } catch (e) {
      print(`refused: ${e.message.replace(unopenable, '<path>')}`);
    }
    // Asked for after a long script, which the renderer runs first; it is killed meanwhile.
    const busy = contents.mainFrame.executeJavaScript(
        'const end = Date.now() + 5000; while (Date.now() < end);');
    const unanswered = contents.takeHeapSnapshot(file);
    process.kill(contents.mainFrame.osProcessId, 'SIGKILL');
    try {
      await unanswered;
      print('the killed renderer answered');
    } catch (e) {
      print(`unanswered: ${e.message}`);
    }
    busy.catch(() => {});
    app.quit();
  });
  contents.loadURL('file://' + path.join(__dirname, 'page.html'));
});
