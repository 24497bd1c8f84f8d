// Prints what the application runs on, then exits.
const versions = process.versions;
console.log(`Hello from Brindlex ${versions.brindlex ?? '(development build)'}`);
console.log(`Node.js ${versions.node}, V8 ${versions.v8}, on ${process.platform}/${process.arch}`);
