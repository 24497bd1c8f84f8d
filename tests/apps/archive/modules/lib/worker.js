const fs = require('fs');
const { parentPort, workerData } = require('worker_threads');
const readsItself = fs.readFileSync(__filename, 'utf8').includes('readsItself');
parentPort.postMessage(
    `${workerData} ${require('./common.js')} ${readsItself} ${require.main === module}`);
