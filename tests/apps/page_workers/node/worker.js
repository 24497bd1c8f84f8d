// What this worker has of Node: require and process, a file read with fs, a module beside it.
const lines = [`require: ${typeof require}, process: ${typeof process}`];
if (typeof require === 'function') {
  const fs = require('fs');
  lines.push(`process.type: ${process.type}`);
  lines.push(`read: ${fs.readFileSync(require('path').join(__dirname_of(location.href), 'data.txt'), 'utf8').trim()}`);
  lines.push(`module: ${require('./helper.js').greet('worker')}`);
  lines.push(`still a worker: ${self instanceof DedicatedWorkerGlobalScope}`);
}
function __dirname_of(href) { return require('path').dirname(require('url').fileURLToPath(href)); }
postMessage(lines);
