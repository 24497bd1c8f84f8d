'use strict';

// An application packed into an archive: every module it loads and every file it reads lies
// inside the archive (or, for unpacked entries, beside it). Prints one line per check.

const fs = require('fs');
const path = require('path');

console.log(`main ${path.relative(path.dirname(__dirname), __filename)}`);
console.log(`argv ${path.basename(process.argv[1])}`);
console.log(`relative ${require('./lib/util').describe()}`);
console.log(`package ${require('./pkg').name}`);
console.log(`json ${require('./lib/data.json').answer}`);
console.log(`node_modules ${require('dep').name}`);
console.log(`through a link ${require('./current/util').describe()}`);
const read = (name) => fs.readFileSync(path.join(__dirname, 'data', name), 'utf8').trim();
console.log(`read ${read('hello.txt')}`);
console.log(`unpacked ${read('unpacked.txt')}`);

// Native modules, one packed (copied out to load it) and one unpacked (loaded beside the archive).
for (const name of ['packed', 'unpacked']) {
  console.log(`native ${name} ${require(`./native/${name}.node`).answer()}`);
}
// Where the packed one was copied to: the reader keeps one copy per entry, so asking again
// answers the same path; the test checks that it is gone once the process has ended.
const { Archive } = process._linkedBinding('brindlex_archive');
console.log(`copy ${new Archive(__dirname).copyFileOut('native/packed.node')}`);
