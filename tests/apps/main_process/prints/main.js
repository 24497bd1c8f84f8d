// Says where it runs and with which arguments, then quits from a timer of the main loop.
const { app } = process._linkedBinding('brindlex_application');
const { name } = require('./package.json');
console.log(`${name} ran in the ${process.type} process`);
console.log(`arguments: ${JSON.stringify(process.argv.slice(2))}`);
console.log(`entry hidden: ${!('_applicationMainScript' in process)}`);
setTimeout(() => {
  console.log('a timer ran inside the main loop');
  app.quit();
}, 5);
