// Runs from inside the application archive: its relative requires are read from the archive too.
const { greeting } = require('./greeting');
console.log(`${greeting} from ${require('path').basename(__dirname)} in ${process.type}`);
process._linkedBinding('brindlex_application').app.quit();
