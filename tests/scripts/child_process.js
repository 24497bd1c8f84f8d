// A child started from process.execPath runs as the same script runtime.
const { execFileSync } = require('node:child_process');
const answer = execFileSync(process.execPath, ['-p', '6 * 7'], { encoding: 'utf8' });
console.log(`child says ${answer.trim()}`);
