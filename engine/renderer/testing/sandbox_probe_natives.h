// The renderer's face of the sandbox probe (engine/sandbox/testing/sandbox_probe.h): an object
// on the main world's window through which a black-box test's page makes the raw system calls
// of a compromised renderer.
//
// Threading: the render thread.
#ifndef ENGINE_RENDERER_TESTING_SANDBOX_PROBE_NATIVES_H_
#define ENGINE_RENDERER_TESTING_SANDBOX_PROBE_NATIVES_H_

#include <v8.h>

namespace content::testing {

// Puts the probe object on `context`'s global when the process's command line has the probe
// switch; does nothing otherwise.
void InstallSandboxProbeIfAsked(v8::Local<v8::Context> context);

}  // namespace content::testing

#endif  // ENGINE_RENDERER_TESTING_SANDBOX_PROBE_NATIVES_H_
