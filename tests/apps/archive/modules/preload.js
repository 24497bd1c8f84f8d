// Loaded with --require before the main script.
console.log(`preload ${require('./lib/common.js')}`);
