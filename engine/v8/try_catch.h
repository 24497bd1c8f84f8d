// TryCatch: catches what script throws inside its scope and describes it as text.
//
//   v8_helpers::TryCatch try_catch(isolate);
//   if (!script->Run(context).ToLocal(&result))
//     LOG(ERROR) << try_catch.GetExceptionText();
//
// Threading: a stack object on the isolate's thread, inside a handle scope and a context.
#ifndef ENGINE_V8_TRY_CATCH_H_
#define ENGINE_V8_TRY_CATCH_H_

#include <v8.h>

#include <string>

namespace v8_helpers {

class TryCatch {
 public:
  explicit TryCatch(v8::Isolate* isolate);
  TryCatch(const TryCatch&) = delete;
  TryCatch& operator=(const TryCatch&) = delete;
  ~TryCatch();

  bool HasCaught() const;
  // The exception as the script would print it ("TypeError: message"); empty when nothing was
  // caught, and a fixed text when the exception cannot be turned into a string.
  std::string GetExceptionText() const;
  // The message of an Error (its "message" property); the exception's text for anything else.
  std::string GetExceptionMessage() const;
  // The exception's stack when it is an Error with one, else GetExceptionText().
  std::string GetStackTrace() const;
  v8::Local<v8::Value> Exception() const;
  void Reset();
  // Lets the exception go on to the caller once this scope ends.
  void ReThrow();

  v8::TryCatch& inner() { return try_catch_; }

 private:
  v8::Isolate* const isolate_;
  v8::TryCatch try_catch_;
};

}  // namespace v8_helpers

#endif  // ENGINE_V8_TRY_CATCH_H_
