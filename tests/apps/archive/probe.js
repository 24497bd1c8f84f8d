'use strict';

// Evaluates file-system calls for the archive tests. Standard input holds one case a line:
// "both" or "archive", a tab, and a script expression in which A is a root folder and OUT a
// scratch folder outside it. The expression is evaluated with A naming the archive and, for
// "both", again with A naming the same tree on disk. Per case one line is printed: a JSON array
// of the two outcomes (the second null for "archive"), each a value or an error, with the root
// written as "$A" and the scratch folder as "$OUT".
//
// Usage: brindlex probe.js ARCHIVE DISK_FOLDER SCRATCH_FOLDER < cases

const fs = require('fs');
const path = require('path');

const [archiveRoot, diskRoot, scratch] = process.argv.slice(2);

// An asynchronous call with a callback last, as a promise.
function call(operation, ...args) {
  return new Promise((resolve, reject) => {
    operation(...args, (error, value) => (error ? reject(error) : resolve(value)));
  });
}

// What a read stream delivers, as a string or its error.
function stream(file, options) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    fs.createReadStream(file, options)
      .on('data', (chunk) => chunks.push(chunk))
      .on('error', reject)
      .on('end', () => resolve(chunks.join('')));
  });
}

// What a write stream reports when it opens.
function writeStream(file) {
  return new Promise((resolve, reject) => {
    fs.createWriteStream(file).on('error', reject).on('open', () => resolve('opened'));
  });
}

function kindOf(stats) {
  if (stats.isSymbolicLink()) return 'link';
  if (stats.isDirectory()) return 'dir';
  return stats.isFile() ? 'file' : 'other';
}

function describe(value) {
  if (value instanceof fs.Stats) {
    return kindOf(value) === 'file' ? { type: 'file', size: value.size } : { type: kindOf(value) };
  }
  if (Buffer.isBuffer(value)) return { buffer: value.toString() };
  if (Array.isArray(value)) return value.map(describe);
  if (value instanceof fs.Dirent) return `${value.name}:${kindOf(value)}`;
  return value === undefined ? 'undefined' : value;
}

function describeError(error) {
  const described = { code: error.code };
  for (const key of ['errno', 'syscall', 'path', 'dest']) {
    if (error[key] !== undefined) described[key] = error[key];
  }
  return { error: described };
}

function withPlaceholders(text, root) {
  return text.split(root).join('$A').split(scratch).join('$OUT');
}

async function evaluate(expression, root) {
  const A = root;
  const OUT = scratch;
  let outcome;
  try {
    // eslint-disable-next-line no-eval
    outcome = { value: describe(await eval(expression)) };
  } catch (error) {
    outcome = describeError(error);
  }
  return JSON.parse(withPlaceholders(JSON.stringify(outcome), root));
}

async function main() {
  const lines = fs.readFileSync(0, 'utf8').split('\n').filter((line) => line !== '');
  for (const line of lines) {
    const tab = line.indexOf('\t');
    const mode = line.slice(0, tab);
    const expression = line.slice(tab + 1);
    const inArchive = await evaluate(expression, archiveRoot);
    const onDisk = mode === 'both' ? await evaluate(expression, diskRoot) : null;
    console.log(JSON.stringify([inArchive, onDisk]));
  }
}

main();
