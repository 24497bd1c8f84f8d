// EventSource against loopback servers: the page's own origin serves event streams (fields,
// comments, line ends, ids, retry times and a reconnection that sends the last id back), answers
// that are no stream, and another origin serves one stream it lets the page read and one it does
// not. The page answers a line per case; the main script prints them, then what the servers saw.
const { runWorkerCases } = require('../harness.js');

const seen = [];
let connections = 0;

function stream(response, body, headers = {}) {
  response.writeHead(200, { 'Content-Type': 'text/event-stream', 'Cache-Control': 'no-store', ...headers });
  response.end(body);
}

const routes = {
  '/events': (request, response) => {
    connections += 1;
    seen.push(`/events #${connections} accept=${request.headers.accept} last-event-id=${request.headers['last-event-id'] || '-'}`);
    if (connections === 1) {
      return stream(response, '\uFEFFretry: 40\n' +
          'id: 1\ndata: first\n\n' +
          ': a comment\n' +
          'event: ping\ndata: a\ndata: b\n\n' +
          'data:no space\r\n\r\n' +
          'data: carriage\r\rid: 7\nevent: tagged\ndata: last\n\n' +
          'data: never dispatched');
    }
    return stream(response, 'data: again\n\n');
  },
  '/plain': (request, response) => {
    response.writeHead(200, { 'Content-Type': 'text/plain' });
    response.end('data: not a stream\n\n');
  },
  '/missing': (request, response) => {
    response.writeHead(404, { 'Content-Type': 'text/event-stream' });
    response.end();
  },
};

const otherRoutes = (pageOrigin) => ({
  '/allowed': (request, response) => {
    seen.push(`other /allowed origin=${request.headers.origin ? 'PAGE' : '-'}`);
    stream(response, 'data: from the other origin\n\n', { 'Access-Control-Allow-Origin': pageOrigin() });
  },
  '/denied': (request, response) => {
    seen.push(`other /denied origin=${request.headers.origin ? 'PAGE' : '-'}`);
    stream(response, 'data: secret\n\n');
  },
});

runWorkerCases(__dirname, { routes, otherRoutes, after: () => { console.log('the servers saw:'); for (const line of seen) console.log(`  ${line}`); } });
