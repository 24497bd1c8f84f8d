/*
 * Walks the arguments of one native call and turns a failed conversion into a script exception.
 * The position and the two failure records that GetNext() leaves behind decide which error
 * ThrowError() words. A cursor is built over either a function call or a property access, and the
 * methods branch on that before touching the callback info. Messages pass through one helper that
 * makes the V8 string.
 */
#include "engine/v8/arguments.h"

#include "engine/base/logging.h"

namespace v8_helpers {
namespace {

v8::Local<v8::String> MessageToV8(v8::Isolate* isolate, std::string_view message) {
  v8::Local<v8::String> text = StringToV8(isolate, message);
  // The exception constructors need a real string, so an empty handle must not get past here.
  CHECK(!text.IsEmpty());
  return text;
}

}  // namespace

std::string ArgumentConversionErrorMessage(int position,
                                           std::string_view expected,
                                           std::string_view got) {
  std::string message(kArgumentErrorPrefix);
  message += std::to_string(position);
  message += kArgumentErrorWrongType;
  // With nothing expected the text reads "Argument 2 has the wrong type: got a number".
  if (!expected.empty()) {
    message += kArgumentErrorExpected;
    message += expected;
    message += ", ";
  }
  message += kArgumentErrorGot;
  message += got;
  return message;
}

Arguments::Arguments(const v8::FunctionCallbackInfo<v8::Value>& info)
    : isolate_(info.GetIsolate()), function_info_(&info) {}

// function_info_ stays null here, so a method must test is_for_property_ before it reads the
// arguments.
Arguments::Arguments(const v8::PropertyCallbackInfo<v8::Value>& info)
    : isolate_(info.GetIsolate()), property_info_(&info), is_for_property_(true) {}

Arguments::~Arguments() = default;

v8::Local<v8::Value> Arguments::PeekNext() const {
  // V8 gives undefined for an index past the end; the bounds check lets callers tell a missing
  // argument from an undefined one.
  if (is_for_property_ || next_ >= function_info_->Length())
    return {};
  return (*function_info_)[next_];
}

void Arguments::Skip() {
  if (is_for_property_ || next_ >= function_info_->Length())
    return;
  ++next_;
  // The expectation belonged to an earlier argument and must not be paired with the one just
  // skipped.
  failed_expectation_ = {};
}

void Arguments::ThrowError() const {
  if (is_for_property_) {
    ThrowTypeError(kPropertyConversionError);
    return;
  }
  // This must come before the next_ test: when a call has no arguments, GetNext() fails with next_
  // still 0, which would otherwise be reported as a bad receiver.
  if (insufficient_arguments_) {
    ThrowTypeError(kInsufficientArgumentsError);
    return;
  }
  if (next_ == 0) {
    // No argument was taken yet: what failed was the receiver.
    ThrowTypeError(kReceiverConversionError);
    return;
  }
  // next_ - 1 is the index of the argument last passed over, so next_ is its 1-based position.
  ThrowTypeError(ArgumentConversionErrorMessage(next_, failed_expectation_,
                                                DescribeValueType((*function_info_)[next_ - 1])));
}

void Arguments::ThrowTypeError(std::string_view message) const {
  isolate_->ThrowException(v8::Exception::TypeError(MessageToV8(isolate_, message)));
}

void Arguments::ThrowError(std::string_view message) const {
  isolate_->ThrowException(v8::Exception::Error(MessageToV8(isolate_, message)));
}

v8::Local<v8::Object> Arguments::GetHolderObject() const {
  return is_for_property_ ? property_info_->Holder() : function_info_->Holder();
}

v8::Local<v8::Value> Arguments::GetThis() const {
  if (is_for_property_)
    return property_info_->This();
  return function_info_->This();
}

v8::Local<v8::Value> Arguments::GetData() const {
  return is_for_property_ ? property_info_->Data() : function_info_->Data();
}

// Copies the handles without moving the cursor, so GetNext() can still read the same arguments.
std::vector<v8::Local<v8::Value>> Arguments::GetRemaining() const {
  std::vector<v8::Local<v8::Value>> remaining;
  if (is_for_property_)
    return remaining;
  for (int index = next_; index < function_info_->Length(); ++index)
    remaining.push_back((*function_info_)[index]);
  return remaining;
}

int Arguments::Length() const {
  if (is_for_property_)
    return 0;
  return function_info_->Length();
}

bool Arguments::IsConstructCall() const {
  return !is_for_property_ && function_info_->IsConstructCall();
}

void Arguments::SetReturnValue(v8::Local<v8::Value> value) {
  if (is_for_property_)
    property_info_->GetReturnValue().Set(value);
  else
    function_info_->GetReturnValue().Set(value);
}

}  // namespace v8_helpers
