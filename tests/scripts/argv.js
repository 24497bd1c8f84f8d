// The script's own arguments, as the script sees them.
console.log(JSON.stringify(process.argv.slice(2)));
