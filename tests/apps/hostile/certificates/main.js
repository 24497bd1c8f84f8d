// Servers of the main script's own show certificates of a trusted authority: a good one, an
// expired one and one for another host. Each fault is asked about and fails the load with its own
// error. Prints what the main script saw, then quits.
const fs = require('fs');
const https = require('https');
const path = require('path');
const { app } = process._linkedBinding('brindlex_application');
const { WebContents } = process._linkedBinding('brindlex_web_contents');

const keepAlive = setInterval(() => {}, 1000);
const giveUp = setTimeout(() => {
  console.log('gave up');
  process.exit(1);
}, 20000);
const kept = [];

app.on('certificate-error', (event, contents, url, error) => console.log(`  asked: ${error}`));

async function show(name) {
  const server = https.createServer({
    cert: fs.readFileSync(path.join(__dirname, name)),
    key: fs.readFileSync(path.join(__dirname, 'server.key')),
  }, (request, response) => {
    response.writeHead(200, { 'Content-Type': 'text/html' });
    response.end('<p>secure</p>');
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  console.log(name);
  const page = new WebContents({ show: false });
  kept.push(page);
  await new Promise((resolve) => {
    page.on('did-fail-load', (event, code, description) => {
      console.log(`  failed: ${description}`);
      resolve();
    });
    page.on('did-finish-load', () => {
      console.log('  loaded');
      resolve();
    });
    page.loadURL(`https://localhost:${server.address().port}/`);
  });
  server.close();
}

app.whenReady().then(async () => {
  for (const name of ['good.pem', 'expired.pem', 'other-host.pem']) await show(name);
  clearInterval(keepAlive);
  clearTimeout(giveUp);
  app.quit();
});
