// Strict conversions between numbers and their decimal (or hexadecimal) text.
//
// Parsing is strict: the whole text must be the number. No white space anywhere, one optional
// sign ('+' or, for signed and floating types, '-'), no trailing characters, and a value outside
// the type's range fails. On failure the output is left unchanged, so a caller's default stays.
// Floating-point text must be a finite number in decimal notation ("1.5", "-2e3", ".5");
// "inf", "nan" and hexadecimal floats are refused, and so is a magnitude that a double cannot
// hold: too large, or so small that it would read as zero ("1e-400"; subnormals are accepted).
//
// Formatting is locale-independent. Doubles are written in the shortest form that reads back to
// the same value.
//
// Pure functions, safe on any thread.
#ifndef ENGINE_BASE_STRING_NUMBER_CONVERSIONS_H_
#define ENGINE_BASE_STRING_NUMBER_CONVERSIONS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace base {

bool StringToInt(std::string_view input, int* output);
bool StringToUint(std::string_view input, unsigned* output);
bool StringToInt64(std::string_view input, int64_t* output);
bool StringToUint64(std::string_view input, uint64_t* output);
bool StringToSizeT(std::string_view input, size_t* output);
bool StringToDouble(std::string_view input, double* output);

// Hexadecimal digits of either case, with no "0x" prefix and no sign.
bool HexStringToUInt64(std::string_view input, uint64_t* output);
// Two hex digits per byte; an odd number of digits or any other character fails.
bool HexStringToBytes(std::string_view input, std::vector<uint8_t>* output);

std::string NumberToString(int value);
std::string NumberToString(unsigned value);
std::string NumberToString(long value);
std::string NumberToString(unsigned long value);
std::string NumberToString(long long value);
std::string NumberToString(unsigned long long value);
std::string NumberToString(double value);

// Upper-case hexadecimal, two digits per byte.
std::string HexEncode(const void* bytes, size_t size);
std::string HexEncode(std::string_view bytes);

}  // namespace base

#endif  // ENGINE_BASE_STRING_NUMBER_CONVERSIONS_H_
