// The same from an ES module, by URL, through a worker that starts the next one.
import { Worker } from 'worker_threads';
const worker = new Worker(new URL('./lib/nested_worker.js', import.meta.url));
worker.on('message', (message) => console.log(`worker: ${message}`));
worker.on('error', (error) => console.log(`worker failed: ${error.message}`));
