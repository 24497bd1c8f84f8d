// Console routing: where the standard output and error of a process go.
//
// The executable is a GUI program on Windows: it starts without a console, and the engine routes
// standard output and error to the parent's console when asked. On this platform a process
// inherits its parent's standard streams already, so routing has nothing to do; it records that it
// was asked. A process that is not routed has no console on Windows, so its output goes nowhere:
// LeaveStdioWithoutConsole() models that by pointing standard output and error at /dev/null.
//
// Threading: primary thread, at process entry, before any other thread exists.
#ifndef SRC_STARTUP_ROUTE_STDIO_H_
#define SRC_STARTUP_ROUTE_STDIO_H_

namespace brindlex {

// Routes standard output and error to the parent process's console. `create_console_if_not_found`
// would open a console of its own when the parent has none; every console is the inherited one
// here.
void RouteStdioToConsole(bool create_console_if_not_found);

// Whether RouteStdioToConsole() was called in this process.
bool WasStdioRoutedToConsole();

// Gives standard output and error the fate of a Windows GUI process's unrouted streams: whatever
// the process writes there is dropped. Standard input is left alone.
void LeaveStdioWithoutConsole();

}  // namespace brindlex

#endif  // SRC_STARTUP_ROUTE_STDIO_H_
