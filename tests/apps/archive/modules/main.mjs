// ES modules of an application, loaded from inside its archive as from its folder: relative
// imports, a package's exports, a CommonJS module, dynamic imports and their failures.
import path from 'path';
import { fileURLToPath } from 'url';
import { value } from './lib/value.mjs';
import esmPackage from 'esm-package';
import common from './lib/common.js';

const dynamic = await import('./lib/value.mjs');
const failure = (specifier) => import(specifier).then(() => 'loaded', (error) => error.code);

console.log(`static ${value}`);
console.log(`package ${esmPackage}`);
console.log(`commonjs ${common}`);
console.log(`dynamic ${dynamic.value}`);
console.log(`meta ${path.basename(fileURLToPath(import.meta.url))}`);
console.log(`missing ${await failure('./lib/missing.mjs')}`);
console.log(`folder ${await failure('./lib')}`);
