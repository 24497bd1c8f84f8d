// The command-line, environment and network utility modules in the main process and in a utility
// process: each prints what its modules answer; a variable the main process sets reaches the child
// it starts afterwards. Prints the lines, then ends.
const path = require('path');
const { utilityProcess: { start }, commandLine, environment, netUtilities: net } = require('brindlex');

const keepAlive = setInterval(() => {}, 1000);
const attempt = (what) => {
  try {
    return String(what());
  } catch (error) {
    return `${error.constructor.name}: ${error.message}`;
  }
};

commandLine.appendSwitch('job-level', '2');
commandLine.appendSwitch('bare-flag');
commandLine.appendSwitch('Report-PATH');
commandLine.appendSwitch('counted', 7);
commandLine.appendArgument('extra-argument');
console.log(`main switches: ${commandLine.hasSwitch('job-level')} ${commandLine.hasSwitch('JOB-LEVEL')} ` +
            `"${commandLine.getSwitchValue('job-level')}" "${commandLine.getSwitchValue('bare-flag')}" ` +
            `"${commandLine.getSwitchValue('Report-PATH')}" "${commandLine.getSwitchValue('counted')}" ` +
            `${commandLine.hasSwitch('counted')}`);
commandLine.removeSwitch('bare-flag');
commandLine.removeSwitch('never-there');
console.log(`main after remove: ${commandLine.hasSwitch('bare-flag')} ${process.argv.length > 0}`);
console.log(`main refused: ${attempt(() => commandLine.appendSwitch(''))} | ` +
            `${attempt(() => commandLine.hasSwitch(5))}`);

console.log(`main environment: ${environment.setVar('MODULES_WORD', 'lantern')} ` +
            `${environment.getVar('MODULES_WORD')} ${environment.hasVar('MODULES_WORD')} ` +
            `${environment.getVar('')} ${attempt(() => environment.setVar('MODULES_OTHER', 3))} ` +
            `${environment.hasVar('MODULES_OTHER')}`);
environment.setVar('MODULES_GONE', 'soon');
console.log(`main unset: ${environment.unsetVar('MODULES_GONE')} ${environment.getVar('MODULES_GONE')} ` +
            `${environment.hasVar('MODULES_GONE')}`);

console.log(`main net: ${net.isOnline()} ${net.isValidHeaderName('X-Trace')} ` +
            `${net.isValidHeaderName('bad name')} ${net.isValidHeaderValue('fine')} ` +
            `${net.isValidHeaderValue('a\r\nb')} ${net.fileURLToFilePath('file:///tmp/a%20b.txt')} | ` +
            `${attempt(() => net.fileURLToFilePath('https://example.com/a'))} | ` +
            `${attempt(() => net.fileURLToFilePath('file:///tmp/a%2Fb'))}`);

// Started after the main process set its variable, and without an environment of its own.
const child = start({ scriptPath: path.join(__dirname, 'child.js') });
child.on('exit', (code) => {
  console.log(`child exit ${code}`);
  clearInterval(keepAlive);
  process.exit(0);
});
