// Prints what the application runs on; then its work has run out and the application ends.
const versions = process.versions;
const where = process.type ? `the ${process.type} process` : 'the plain script runtime';
console.log(`Hello from Brindlex ${versions.brindlex ?? '(development build)'}, in ${where}`);
console.log(`Node.js ${versions.node}, V8 ${versions.v8}, on ${process.platform}/${process.arch}`);
