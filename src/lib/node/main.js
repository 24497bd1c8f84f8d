'use strict';

// Node's main entry, for an environment that the runtime loads itself.
//
// The runtime loads its environments through Node's embedder entry, which prepares the thread
// for execution (process object, module loaders, preload modules) and then hands over to the
// runtime instead of choosing a main script. This script makes the choice that Node's own entry
// would make, in the same order, and runs the same main script of Node with the preparation left
// out: it has happened already, and doing it twice would load preload modules and warning
// handlers twice.
//
// Parameters: process, require (Node's internal require), primordials.

const { internalBinding } = require('internal/bootstrap/realm');
const { compileFunction } = internalBinding('builtins');
const { getOptionValue } = require('internal/options');
const preExecution = require('internal/process/pre_execution');
const path = require('path');

function chooseMainScript() {
  const first = process.argv[1];
  if (first === 'inspect') return 'internal/main/inspect';
  if (getOptionValue('--build-snapshot')) {
    throw new Error('--build-snapshot is not supported: this runtime starts without a snapshot');
  }
  if (getOptionValue('--help')) return 'internal/main/print_help';
  if (getOptionValue('--prof-process')) return 'internal/main/prof_process';
  if (getOptionValue('[has_eval_string]') && !getOptionValue('--interactive')) {
    return 'internal/main/eval_string';
  }
  if (getOptionValue('--check')) return 'internal/main/check_syntax';
  if (getOptionValue('--test')) return 'internal/main/test_runner';
  if (getOptionValue('--watch')) return 'internal/main/watch_mode';
  if (first && first !== '-') return 'internal/main/run_main_module';
  if (getOptionValue('--interactive') || internalBinding('util').guessHandleType(0) === 'TTY') {
    return 'internal/main/repl';
  }
  return 'internal/main/eval_stdin';
}

// What the main scripts see of the preparation: done already. Only its one visible effect that
// depends on the caller is repeated: a script that asks for it gets process.argv[1] made absolute
// and returned as its entry point.
const preparedExecution = {
  __proto__: preExecution,
  prepareMainThreadExecution(expandArgv1 = false) {
    if (!expandArgv1 || !process.argv[1] || process.argv[1].startsWith('-')) return undefined;
    try {
      process.argv[1] = path.resolve(process.argv[1]);
    } catch {
      // As Node: an unresolvable entry is reported by the loader that tries it.
    }
    return process.argv[1];
  },
  markBootstrapComplete() {},
};

function requireForMainScript(id) {
  return id === 'internal/process/pre_execution' ? preparedExecution : require(id);
}

return compileFunction(chooseMainScript())(
  process, requireForMainScript, internalBinding, primordials);
