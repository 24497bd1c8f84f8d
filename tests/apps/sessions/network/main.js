// A session's own proxy and host lookups: a session whose proxy is a loopback server of this app
// downloads a file of a host that does not exist through it, while the default session's answer
// stays its own, offline the download fails and a latency holds it back; a bypass rule, a mode that
// is no mode, a reload; the addresses of localhost, a
// host that does not resolve, and a host text that is none. Prints what it saw, then quits.
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { app, session } = require('brindlex');

const giveUp = setTimeout(() => {
  console.log('gave up');
  process.exit(1);
}, 20000);

const asked = [];
const proxy = http.createServer((request, response) => {
  asked.push(request.url);
  response.writeHead(200, { 'Content-Type': 'text/plain' });
  response.end('through the proxy');
});

const settled = (promise) => promise.then((value) => `resolved ${JSON.stringify(value)}`,
                                          (error) => `rejected ${error.message}`);

app.whenReady().then(async () => {
  await new Promise((resolve) => proxy.listen(0, '127.0.0.1', resolve));
  const port = proxy.address().port;
  const target = 'http://downloads.example/file.txt';
  const work = session.fromPartition('proxied');
  console.log(`set: ${await settled(work.setProxy({ proxyRules: `http=127.0.0.1:${port}` }))}`);
  const answer = await work.resolveProxy(target);
  console.log(`resolved: ${answer === `PROXY 127.0.0.1:${port}`}; ` +
              `the default session's differs ${(await session.defaultSession.resolveProxy(target)) !== answer}`);

  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'brindlex-proxied-'));
  const file = path.join(folder, 'file.txt');
  // The state the session's download of the target ends in.
  const download = () => {
    const done = new Promise((resolve) => work.once('will-download', (event, item) => {
      item.setSavePath(file);
      item.once('done', (event, state) => resolve(state));
    }));
    work.downloadURL(target);
    return done;
  };
  console.log(`download: ${await download()} holds "${fs.readFileSync(file, 'utf8')}" proxy asked ${JSON.stringify(asked)}`);

  // The emulated network: offline nothing gets out; a latency holds each request back.
  work.enableNetworkEmulation({ offline: true });
  console.log(`offline: ${await download()}, the proxy was asked ${asked.length} time(s)`);
  work.enableNetworkEmulation({ latency: 300 });
  const started = Date.now();
  console.log(`latency: ${await download()} after 300 ms ${Date.now() - started >= 300}`);
  work.disableNetworkEmulation();
  console.log(`emulation off: ${await download()}`);
  try {
    work.enableNetworkEmulation(5);
    console.log('emulation of no options: accepted');
  } catch (error) {
    console.log(`emulation of no options: ${error.name}`);
  }
  fs.rmSync(folder, { recursive: true, force: true });

  await work.setProxy({ proxyRules: `http=127.0.0.1:${port}`, proxyBypassRules: 'downloads.example' });
  console.log(`bypassed: ${await work.resolveProxy(target)}`);
  console.log(`no such mode: ${await settled(work.setProxy({ mode: 'sideways' }))}`);
  console.log(`reload: ${await settled(work.forceReloadProxyConfig())}`);

  const { endpoints } = await work.resolveHost('localhost');
  console.log(`localhost: ${endpoints.some(({ address, family }) => address === '127.0.0.1' && family === 'ipv4')}`);
  console.log(`no such host: ${await settled(work.resolveHost('no-such-host.invalid'))}`);
  try {
    work.resolveHost('a host/with a path');
    console.log('a bad host: accepted');
  } catch (error) {
    console.log(`a bad host: ${error.name}: ${error.message}`);
  }
  clearTimeout(giveUp);
  app.quit();
}).catch((error) => {
  console.log(`failed: ${error.stack}`);
  process.exit(1);
});
