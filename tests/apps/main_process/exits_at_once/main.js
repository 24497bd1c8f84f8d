// Ends the process while it is still starting up: nothing after the call runs.
console.log('before exit');
process.exit(3);
console.log('after exit');
