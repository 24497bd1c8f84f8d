/*
 * Puts one HTTP authentication challenge to script and passes the reply to the engine's callback.
 * The constructor only posts Emit, which builds the details, the challenge info and an answer
 * function and hands them to the page's contents object. Script calls travel through
 * AnswerFromScript to Answer, while an answer function released unused ends in DropAnswer. These
 * paths compete for the single callback_: the first one moves it out and the later ones find it
 * empty. The posted task and the script function can outlive the handler, so both reach it through
 * weak pointers.
 */
#include "src/browser/credential_request_handler.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/base/location.h"
#include "engine/base/task_runner.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/v8/arguments.h"
#include "src/bindings/certificate_converter.h"
#include "src/bindings/network_record_converter.h"
#include "src/bindings/script_function.h"
#include "src/browser/contents_object.h"
#include "src/browser/permission_arbiter.h"

namespace brindlex {

namespace {

// The size is passed along because a string_view need not end in a NUL.
v8::Local<v8::String> Key(v8::Isolate* isolate, std::string_view key) {
  return v8::String::NewFromUtf8(isolate, key.data(), v8::NewStringType::kInternalized,
                                 static_cast<int>(key.size()))
      .ToLocalChecked();
}

// A refused store leaves the key out; the listener still gets the event.
void SetKey(v8::Local<v8::Context> context,
            v8::Local<v8::Object> object,
            std::string_view key,
            v8::Local<v8::Value> value) {
  // An empty handle stands for a value that could not be made, and its key is skipped.
  if (!value.IsEmpty())
    static_cast<void>(object->Set(context, Key(context->GetIsolate(), key), value).IsNothing());
}

v8::Local<v8::Object> LoginDetailsToScript(
    v8::Isolate* isolate,
    bool is_main_frame,
    const url::Url& url,
    const std::shared_ptr<const net::HttpResponseHeaders>& response_headers,
    bool first_auth_attempt) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> details = v8::Object::New(isolate);
  const std::string href = url.href();
  v8::Local<v8::String> url_text;
  // V8 refuses a string beyond its length limit; the details then lack the URL instead of ending
  // the process, as ToLocalChecked would.
  if (v8::String::NewFromUtf8(isolate, href.data(), v8::NewStringType::kNormal,
                              static_cast<int>(href.size()))
          .ToLocal(&url_text)) {
    SetKey(context, details, kLoginUrlKey, url_text);
  }
  SetKey(context, details, kPermissionIsMainFrameKey, v8::Boolean::New(isolate, is_main_frame));
  SetKey(context, details, kLoginFirstAuthAttemptKey,
         v8::Boolean::New(isolate, first_auth_attempt));
  SetKey(context, details, kLoginResponseHeadersKey,
         NetworkValueToScript(isolate, response_headers.get()));
  return details;
}

// The text of `value` when it is a string.
std::optional<std::u16string> TextArgument(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  // Nothing is coerced: the number 42 gives no text, not "42", while '' is a string and gives an
  // empty text.
  if (value.IsEmpty() || !value->IsString())
    return std::nullopt;
  // The explicit length keeps NUL characters inside a user name or password.
  v8::String::Value text(isolate, value);
  return std::u16string(reinterpret_cast<const char16_t*>(*text), text.length());
}

// Runs its closure when the last reference goes: the script function's bound state holds one,
// so a callback that the application lets go unanswered still answers.
class RunWhenDropped {
 public:
  explicit RunWhenDropped(base::OnceClosure closure) : closure_(std::move(closure)) {}
  RunWhenDropped(const RunWhenDropped&) = delete;
  RunWhenDropped& operator=(const RunWhenDropped&) = delete;
  ~RunWhenDropped() {
    if (closure_)
      std::move(closure_).Run();
  }

 private:
  base::OnceClosure closure_;
};

}  // namespace

// The page is kept through the observer base, not in the task, so Emit asks for it when it runs. A
// handler destroyed before then turns the task into a no-op.
CredentialRequestHandler::CredentialRequestHandler(
    const net::AuthChallengeInfo& challenge,
    content::PageContents* page,
    bool is_main_frame,
    const url::Url& url,
    std::shared_ptr<const net::HttpResponseHeaders> response_headers,
    bool first_auth_attempt,
    content::LoginAuthRequiredCallback callback)
    : content::PageContentsObserver(page), callback_(std::move(callback)) {
  // Listeners never run inside the engine's call that asked for the delegate.
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE,
      base::BindOnce(&CredentialRequestHandler::Emit, weak_factory_.GetWeakPtr(), challenge,
                     is_main_frame, url, std::move(response_headers), first_auth_attempt));
}

CredentialRequestHandler::~CredentialRequestHandler() = default;

void CredentialRequestHandler::Emit(
    const net::AuthChallengeInfo& challenge,
    bool is_main_frame,
    const url::Url& url,
    const std::shared_ptr<const net::HttpResponseHeaders>& response_headers,
    bool first_auth_attempt) {
  ContentsObject* contents_object = ContentsObjectFromPage(page_contents());
  if (!contents_object) {
    Answer(std::nullopt);
    return;
  }
  // Taken before the emission because a listener can cause this handler's destruction; afterwards
  // no member may be touched until `self` has been tested.
  base::WeakPtr<CredentialRequestHandler> self = weak_factory_.GetWeakPtr();
  // The builder captures this frame by reference, so it must run before the emit call returns.
  const bool prevented = contents_object->EmitWithScriptArguments(
      kLoginEvent, base::BindOnce([&](v8::Isolate* isolate) {
        // Let go unanswered (collected), the callback cancels the request rather than keep it
        // waiting for a call that cannot come.
        auto cancel_when_dropped = std::make_shared<RunWhenDropped>(
            base::BindOnce(&CredentialRequestHandler::DropAnswer, self));
        // The function's bound state becomes the sole owner of the guard, so collecting the
        // function is what triggers it. Repeated calls stay possible and are ignored in
        // AnswerFromScript.
        v8::Local<v8::Function> answer = CreateScriptFunctionFromCallback(
            isolate,
            base::BindRepeating(
                [](CredentialRequestHandler* handler, const std::shared_ptr<RunWhenDropped>&,
                   v8_helpers::Arguments* args) {
                  if (handler)
                    handler->AnswerFromScript(args);
                },
                self, std::move(cancel_when_dropped)),
            /*one_time=*/false);
        return std::vector<v8::Local<v8::Value>>{
            LoginDetailsToScript(isolate, is_main_frame, url, response_headers, first_auth_attempt),
            AuthInfoToScript(isolate, challenge), answer};
      }));
  // A listener may have answered already, or the engine may have let the request go.
  if (!prevented && self)
    Answer(std::nullopt);
}

void CredentialRequestHandler::AnswerFromScript(v8_helpers::Arguments* args) {
  // Running or moving callback_ leaves it empty, so this test is what makes a second script call
  // do nothing.
  if (!callback_)
    return;
  v8::Local<v8::Value> user_value;
  v8::Local<v8::Value> password_value;
  // Both callback() and callback('ann') end here, without credentials.
  if (!args->GetNext(&user_value) || !args->GetNext(&password_value)) {
    Answer(std::nullopt);
    return;
  }
  std::optional<std::u16string> user = TextArgument(args->isolate(), user_value);
  std::optional<std::u16string> password = TextArgument(args->isolate(), password_value);
  if (!user || !password) {
    Answer(std::nullopt);
    return;
  }
  Answer(net::AuthCredentials{std::move(*user), std::move(*password)});
}

// The local destroys the callback, so callback_ is already empty while the engine reacts to the
// cancellation.
void CredentialRequestHandler::DropAnswer() {
  // Destroyed unrun: the engine cancels the request.
  content::LoginAuthRequiredCallback dropped = std::move(callback_);
}

// No member is touched after Run, so the engine may destroy the handler during it.
void CredentialRequestHandler::Answer(const std::optional<net::AuthCredentials>& credentials) {
  if (callback_)
    std::move(callback_).Run(credentials);
}

}  // namespace brindlex
