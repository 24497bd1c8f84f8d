// The same modules in a utility process.
const {
  commandLine, environment, netUtilities: net, utilityParentPort: { getParentChannel },
} = require('brindlex');

commandLine.appendSwitch('child-level', 'deep');
console.log(`child switches: ${commandLine.hasSwitch('type')} ${commandLine.getSwitchValue('type')} ` +
            `${commandLine.getSwitchValue('child-level')}`);
console.log(`child environment: ${environment.getVar('MODULES_WORD')} ${environment.hasVar('MODULES_GONE')}`);
console.log(`child net: ${net.isValidHeaderName('X-Trace')} ${net.fileURLToFilePath('file://localhost/srv/x')}`);
console.log(`child parent channel: ${typeof getParentChannel().postMessage}`);
process.exit(4);
