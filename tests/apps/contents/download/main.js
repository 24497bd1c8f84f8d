// A page's own download: downloadURL sends the request with the given headers through the page's
// session, whose will-download names the contents object that asked; the download ends in the file
// the listener chose. Arguments the member refuses throw a TypeError and download nothing.
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { app, session } = require('brindlex');
const { WebContents } = require('brindlex').webContents;

const giveUp = setTimeout(() => {
  console.log('gave up');
  process.exit(1);
}, 20000);

const asked = [];
const server = http.createServer((request, response) => {
  asked.push({ path: request.url, test: request.headers['x-test'] });
  response.writeHead(200, { 'Content-Type': 'application/octet-stream' });
  response.end('downloaded body');
});
const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'brindlex-contents-download-'));

app.whenReady().then(async () => {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const base = `http://127.0.0.1:${server.address().port}`;
  const contents = new WebContents({ show: false });
  await contents.loadURL('about:blank');

  let announced = 0;
  const done = new Promise((resolve) => {
    session.defaultSession.on('will-download', (event, item, source) => {
      announced++;
      console.log(`will-download: ${item.getURL() === `${base}/file`} from this page ` +
                  `${source === contents}`);
      item.setSavePath(path.join(folder, 'file.bin'));
      item.once('done', (event, state) => resolve(state));
    });
  });
  contents.downloadURL(`${base}/file`, { headers: { 'X-Test': 'yes' } });
  const state = await done;
  console.log(`done: ${state} file ${fs.readFileSync(path.join(folder, 'file.bin'), 'utf8')} ` +
              `header ${asked[0].test}`);

  const refused = [
    ['no url', []],
    ['url not a string', [42]],
    ['url not valid', ['not a url']],
    ['headers not an object', [`${base}/bad`, { headers: 5 }]],
    ['a header not a text', [`${base}/bad`, { headers: { 'X-Test': {} } }]],
  ];
  for (const [name, args] of refused) {
    try {
      contents.downloadURL(...args);
      console.log(`${name}: accepted`);
    } catch (error) {
      console.log(`${name}: ${error.name}: ${error.message}`);
    }
  }
  // A refused call sends nothing: only the first request reached the server.
  await new Promise((resolve) => setTimeout(resolve, 200));
  console.log(`requests: ${asked.map((request) => request.path).join(' ')} announced ${announced}`);
  clearTimeout(giveUp);
  server.close();
  fs.rmSync(folder, { recursive: true, force: true });
  app.quit();
});
