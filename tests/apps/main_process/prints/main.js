// Says where it runs and with which arguments, then its work runs out and the application ends.
const { name } = require('./package.json');
console.log(`${name} ran in the ${process.type} process`);
console.log(`arguments: ${JSON.stringify(process.argv.slice(2))}`);
console.log(`entry hidden: ${!('_applicationMainScript' in process)}`);
setTimeout(() => console.log('a timer ran inside the main loop'), 5);
