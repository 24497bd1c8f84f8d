// Starts a worker from a script beside this one; the worker reads and loads its neighbours.
const path = require('path');
const { Worker } = require('worker_threads');
const worker = new Worker(path.join(__dirname, 'lib/worker.js'), { workerData: 'data' });
worker.on('message', (message) => console.log(`worker: ${message}`));
worker.on('error', (error) => console.log(`worker failed: ${error.message}`));
worker.on('exit', (code) => console.log(`worker exit ${code}`));
