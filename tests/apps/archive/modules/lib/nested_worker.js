const path = require('path');
const { Worker, parentPort } = require('worker_threads');
const inner = new Worker(path.join(__dirname, 'worker.js'), { workerData: 'nested' });
inner.on('message', (message) => parentPort.postMessage(message));
inner.on('error', (error) => parentPort.postMessage(`nested failed: ${error.message}`));
