// The network utilities in a utility process: the child requests a page of the main process's
// loopback server, streams it, and resolves host names; the main process resolves too. The child
// prints what it saw and exits; the main process prints the exit and quits.
const http = require('http');
const path = require('path');
const { app, utilityProcess: { start }, netUtilities: net } = require('brindlex');

const server = http.createServer((req, res) => {
  res.writeHead(200, { 'Content-Type': 'text/plain' });
  res.end(`hello ${req.headers['x-from']}`);
});

const describe = (promise) => promise.then(
  (result) => `resolved, ${result.endpoints.some((endpoint) => endpoint.address === '127.0.0.1')}`,
  (error) => `rejected ${error.message}`);

app.whenReady().then(() => server.listen(0, '127.0.0.1', async () => {
  console.log(`main resolves localhost: ${await describe(net.resolveHost('localhost'))}`);
  console.log(`main resolves with options that are no object: ${await describe(net.resolveHost('localhost', 7))}`);
  console.log(`main resolves a name that does not exist: ${await describe(net.resolveHost('no-such-host.invalid'))}`);
  try {
    net.resolveHost('bad host');
  } catch (error) {
    console.log(`main resolves a text that is no host: ${error.constructor.name}`);
  }
  const child = start({ scriptPath: path.join(__dirname, 'child.js'), args: [String(server.address().port)] });
  child.on('exit', (code) => {
    console.log(`child exit ${code}`);
    server.close();
    app.quit();
  });
}));
