const helper = require('./lib/helper');
const path = require('node:path');
console.log(helper.greet('modules'), path.posix.join('a', 'b'));
