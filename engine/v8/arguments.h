// Arguments: a cursor over the arguments of one native call from script.
//
//   void Add(const v8::FunctionCallbackInfo<v8::Value>& info) {
//     v8_helpers::Arguments args(info);
//     int32_t a = 0, b = 0;
//     if (!args.GetNext(&a) || !args.GetNext(&b))
//       return args.ThrowError();       // names the argument, or says that some are missing
//     args.Return(a + b);
//   }
//
// GetNext<T> converts the next argument with Converter<T> and moves past it, whether or not the
// conversion succeeded, so that ThrowError() can name the argument that failed. When no argument
// is left it records that the arguments ran out instead; ThrowError() then throws the
// insufficient-arguments error. A cursor over a property access (a getter's callback info) has no
// arguments at all.
//
// Lifetime and threading: lives on the stack of the native callback, on the isolate's thread; it
// refers to the callback info and must not outlive it.
#ifndef ENGINE_V8_ARGUMENTS_H_
#define ENGINE_V8_ARGUMENTS_H_

#include <v8.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/v8/converter.h"

namespace v8_helpers {

// Error texts of the cursor. A conversion error reads, for example,
// "Argument 2 has the wrong type: expected a string, got a number".
inline constexpr std::string_view kInsufficientArgumentsError = "Not enough arguments were given";
inline constexpr std::string_view kArgumentErrorPrefix = "Argument ";
inline constexpr std::string_view kArgumentErrorWrongType = " has the wrong type: ";
inline constexpr std::string_view kArgumentErrorExpected = "expected ";
inline constexpr std::string_view kArgumentErrorGot = "got ";
inline constexpr std::string_view kReceiverConversionError = "The receiver has the wrong type";
inline constexpr std::string_view kPropertyConversionError =
    "The property could not be read from this object";
inline constexpr std::string_view kResultConversionError =
    "The result could not be converted to a script value";

// The text of a conversion error for the argument at 1-based `position`. `expected` may be empty.
std::string ArgumentConversionErrorMessage(int position,
                                           std::string_view expected,
                                           std::string_view got);

class Arguments {
 public:
  explicit Arguments(const v8::FunctionCallbackInfo<v8::Value>& info);
  explicit Arguments(const v8::PropertyCallbackInfo<v8::Value>& info);
  Arguments(const Arguments&) = delete;
  Arguments& operator=(const Arguments&) = delete;
  ~Arguments();

  // Converts the object the function was called on (or whose property is read).
  template <typename T>
  bool GetHolder(T* out) const {
    return ConvertFromV8(isolate_, GetHolderObject(), out);
  }

  template <typename T>
  bool GetNext(T* out) {
    failed_expectation_ = {};
    if (is_for_property_ || next_ >= function_info_->Length()) {
      insufficient_arguments_ = true;
      return false;
    }
    v8::Local<v8::Value> value = (*function_info_)[next_++];
    if (ConvertFromV8(isolate_, value, out))
      return true;
    failed_expectation_ = ExpectedTypeDescription<T>();
    return false;
  }

  // The next argument without moving past it; an empty handle when none is left.
  v8::Local<v8::Value> PeekNext() const;
  // Moves past the next argument when there is one. Does nothing for a property access.
  void Skip();

  // Sets the call's result. When the value cannot be made in the engine, throws instead.
  template <typename T>
  void Return(const T& value) {
    v8::Local<v8::Value> result;
    if (!TryConvertToV8(isolate_, value, &result)) {
      ThrowError(kResultConversionError);
      return;
    }
    SetReturnValue(result);
  }

  // Throws a TypeError: the insufficient-arguments error when the arguments ran out, otherwise a
  // conversion error naming the argument last passed over.
  void ThrowError() const;
  void ThrowTypeError(std::string_view message) const;
  // Throws a plain Error.
  void ThrowError(std::string_view message) const;

  v8::Local<v8::Object> GetHolderObject() const;
  // The value of `this`; for a property access the object the property was read on.
  v8::Local<v8::Value> GetThis() const;
  // The data given to the function or accessor when it was made.
  v8::Local<v8::Value> GetData() const;
  // The arguments not yet passed over.
  std::vector<v8::Local<v8::Value>> GetRemaining() const;

  // The number of arguments; 0 for a property access.
  int Length() const;
  bool IsConstructCall() const;

  v8::Isolate* isolate() const { return isolate_; }
  bool insufficient_arguments() const { return insufficient_arguments_; }
  bool is_for_property() const { return is_for_property_; }
  // The 0-based index of the next argument.
  int next_index() const { return next_; }

 private:
  void SetReturnValue(v8::Local<v8::Value> value);

  v8::Isolate* isolate_ = nullptr;
  const v8::FunctionCallbackInfo<v8::Value>* function_info_ = nullptr;
  const v8::PropertyCallbackInfo<v8::Value>* property_info_ = nullptr;
  int next_ = 0;
  bool insufficient_arguments_ = false;
  bool is_for_property_ = false;
  // What the argument that last failed to convert should have been; empty when unknown.
  std::string_view failed_expectation_;
};

}  // namespace v8_helpers

#endif  // ENGINE_V8_ARGUMENTS_H_
