// An https page from a server of the main script's own whose certificate (server.pem, for
// "localhost", signed by itself) no root vouches for: the application's certificate-error event
// is asked; unanswered it denies, let through the page loads, and the same certificate is not
// asked about again. Prints what the main script saw, then quits.
const fs = require('fs');
const https = require('https');
const path = require('path');
const { app } = process._linkedBinding('brindlex_application');
const { WebContents } = process._linkedBinding('brindlex_web_contents');

const giveUp = setTimeout(() => {
  console.log('gave up');
  process.exit(1);
}, 20000);
const kept = [];
let requests = 0;

const server = https.createServer({
  cert: fs.readFileSync(path.join(__dirname, 'server.pem')),
  key: fs.readFileSync(path.join(__dirname, 'server.key')),
}, (request, response) => {
  ++requests;
  response.writeHead(200, { 'Content-Type': 'text/html' });
  response.end(`<script>console.log('secure page ${request.url}')</script>`);
});

let letThrough = false;
app.on('certificate-error', (event, contents, url, error, certificate, callback, isMainFrame) => {
  console.log(`asked: ${new URL(url).pathname} ${error} ${certificate.subjectName} ` +
              `main frame ${isMainFrame}, the page's own contents ${contents === kept[0]}`);
  if (letThrough) {
    event.preventDefault();
    callback(true);
  }
});

function finish() {
  clearTimeout(giveUp);
  server.close();
  app.quit();
}

app.whenReady().then(() => {
  server.listen(0, '127.0.0.1', () => {
    const base = `https://localhost:${server.address().port}`;
    const page = new WebContents({ show: false });
    kept.push(page);
    page.on('did-fail-load', (event, errorCode, errorDescription) => {
      console.log(`failed: ${errorDescription}, requests the server saw: ${requests}`);
      letThrough = true;
      page.loadURL(`${base}/allowed`);
    });
    let loads = 0;
    page.on('did-finish-load', () => {
      if (++loads === 1)
        return page.loadURL(`${base}/again`);
      console.log(`requests the server saw: ${requests}`);
      finish();
    });
    page.on('console-message', (event, level, message) => console.log(`page said: ${message}`));
    page.loadURL(`${base}/denied`);
  });
});
