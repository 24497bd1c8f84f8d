// Loads, one after another: a document of the viewer's type, a page whose script is a file of
// that type, a plain page, and the viewer's own page as a main frame (which is refused); prints
// what each frame shows.
const path = require('path');
const { app } = process._linkedBinding('brindlex_application');
const { WebContents } = process._linkedBinding('brindlex_web_contents');

const file = (name) => 'file://' + path.join(__dirname, name);
const shown = (url) => url.startsWith('file://') ? path.basename(url) : url;

async function describe(contents) {
  const main = contents.mainFrame;
  console.log(`${shown(main.url)}: title "${contents.getTitle()}", ${main.frames.length} frames`);
  for (const frame of main.frames) {
    const text = await frame.executeJavaScript(
        "[...document.querySelectorAll('p')].map((p) => p.id + '=' + p.textContent).join(' ')");
    console.log(`  frame ${shown(frame.url)}: "${await frame.executeJavaScript('document.title')}" ${text}`);
  }
}

function load(contents, url) {
  return new Promise((resolve) => {
    const failed = (event, code, description, failedUrl, isMainFrame) => {
      if (isMainFrame)
        console.log(`${shown(failedUrl)}: failed ${code}`);
    };
    contents.on('did-fail-load', failed);
    contents.once('did-stop-loading', () => {
      contents.removeListener('did-fail-load', failed);
      resolve();
    });
    contents.loadURL(url);
  });
}

app.whenReady().then(async () => {
  const contents = new WebContents({ show: false });
  for (const name of ['report.pdf', 'scripted.html', 'plain.html']) {
    await load(contents, file(name));
    await describe(contents);
  }
  await load(contents, 'brindlex-internal://document-viewer/');
  console.log(`the viewer's page as a page: still at ${shown(contents.mainFrame.url)}`);
  app.quit();
});
