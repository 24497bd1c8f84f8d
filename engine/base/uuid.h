// Random (version 4) UUIDs in their text form: 36 lower-case characters, 8-4-4-4-12 hexadecimal
// digits, drawn from the system's random source.
//
// Threading: any thread.
#ifndef ENGINE_BASE_UUID_H_
#define ENGINE_BASE_UUID_H_

#include <string>

namespace base {

std::string GenerateRandomV4Uuid();

}  // namespace base

#endif  // ENGINE_BASE_UUID_H_
