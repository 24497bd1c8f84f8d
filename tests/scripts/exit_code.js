process.on('exit', (code) => console.log(`exit event with ${code}`));
setTimeout(() => console.log('never printed'), 1000);
process.exit(3);
