// Run several times in one home, with the run's name as the last argument: a page of each of two
// partitions kept on disk, then of an in-memory one, is given a cookie named by its partition and
// the run, with a value that says so; each page's request prints the Cookie line it carried. Then
// quits.
const http = require('http');
const { app } = process._linkedBinding('brindlex_application');
const { WebContents } = process._linkedBinding('brindlex_web_contents');

const giveUp = setTimeout(() => {
  console.log('gave up');
  process.exit(1);
}, 20000);
const run = process.argv[process.argv.length - 1];
const partitions = [['a', 'persist:a'], ['b', 'persist:b'], ['scratch', 'scratch']];
const kept = [];

const server = http.createServer((request, response) => {
  console.log(`${request.url} carried: ${request.headers.cookie || '(none)'}`);
  const name = request.url.split('/')[2];
  response.writeHead(200, {
    'Content-Type': 'text/html',
    'Set-Cookie': `${name}-${run}=secret-${name}-${run}; Path=/; Max-Age=3600`,
  });
  response.end('<script>console.log("loaded")</script>');
});

function loadNext(index) {
  if (index === partitions.length) {
    clearTimeout(giveUp);
    server.close();
    app.quit();
    return;
  }
  const [name, partition] = partitions[index];
  const page = new WebContents({ show: false, partition });
  kept.push(page);
  page.once('console-message', () => loadNext(index + 1));
  page.loadURL(`http://127.0.0.1:${server.address().port}/${run}/${name}`);
}

app.whenReady().then(() => {
  server.listen(0, '127.0.0.1', () => loadNext(0));
});
